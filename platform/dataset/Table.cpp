#include "platform/dataset/Table.h"

namespace zd::ds {

namespace {
[[noreturn]] void notImplemented() {
    throw Error("table engine: not implemented yet");
}
} // namespace

struct Table::Impl {};

bool Field::isNull() const {
    notImplemented();
}
Value Field::value() const {
    notImplemented();
}
std::string Field::asString() const {
    notImplemented();
}
int Field::asInteger() const {
    notImplemented();
}
bool Field::asBoolean() const {
    notImplemented();
}
Date Field::asDate() const {
    notImplemented();
}
Time Field::asTime() const {
    notImplemented();
}
void Field::setValue(const Value&) {
    notImplemented();
}

Table::Table(TableDef) : d_(std::make_unique<Impl>()) {}
Table::~Table() = default;
const std::string& Table::name() const {
    notImplemented();
}
const TableDef& Table::definition() const {
    notImplemented();
}
void Table::setAfterInsert(Handler) {
    notImplemented();
}
void Table::setBeforePost(Handler) {
    notImplemented();
}
void Table::setOnCalcFields(Handler) {
    notImplemented();
}
void Table::setAutoCalcFields(bool) {
    notImplemented();
}
bool Table::autoCalcFields() const {
    notImplemented();
}
void Table::createDataSet() {
    notImplemented();
}
void Table::open() {
    notImplemented();
}
void Table::close() {
    notImplemented();
}
bool Table::isOpen() const {
    notImplemented();
}
TableState Table::state() const {
    notImplemented();
}
void Table::setFileName(std::filesystem::path) {
    notImplemented();
}
const std::filesystem::path& Table::fileName() const {
    notImplemented();
}
void Table::loadFromFile(const std::filesystem::path&) {
    notImplemented();
}
void Table::saveToFile(const std::filesystem::path&) const {
    notImplemented();
}
void Table::loadFromXml(std::string_view) {
    notImplemented();
}
std::string Table::saveToXml() const {
    notImplemented();
}
int Table::fieldCount() const {
    notImplemented();
}
Field& Table::field(int) {
    notImplemented();
}
const Field& Table::field(int) const {
    notImplemented();
}
Field* Table::findField(std::string_view) {
    notImplemented();
}
const Field* Table::findField(std::string_view) const {
    notImplemented();
}
Field& Table::fieldByName(std::string_view) {
    notImplemented();
}
const Field& Table::fieldByName(std::string_view) const {
    notImplemented();
}
std::vector<FieldDef> Table::columns() const {
    notImplemented();
}
void Table::first() {
    notImplemented();
}
void Table::last() {
    notImplemented();
}
void Table::next() {
    notImplemented();
}
void Table::prior() {
    notImplemented();
}
bool Table::bof() const {
    notImplemented();
}
bool Table::eof() const {
    notImplemented();
}
bool Table::isEmpty() const {
    notImplemented();
}
int Table::recordCount() const {
    notImplemented();
}
int Table::recNo() const {
    notImplemented();
}
void Table::setRecNo(int) {
    notImplemented();
}
Bookmark Table::bookmark() const {
    notImplemented();
}
bool Table::gotoBookmark(Bookmark) {
    notImplemented();
}
void Table::append() {
    notImplemented();
}
void Table::insert() {
    notImplemented();
}
void Table::edit() {
    notImplemented();
}
void Table::post() {
    notImplemented();
}
void Table::cancel() {
    notImplemented();
}
void Table::remove() {
    notImplemented();
}
void Table::emptyTable() {
    notImplemented();
}
void Table::setIndexName(std::string_view) {
    notImplemented();
}
const std::string& Table::indexName() const {
    notImplemented();
}
void Table::setIndexFieldNames(std::string_view) {
    notImplemented();
}
void Table::addIndex(IndexDef) {
    notImplemented();
}
std::vector<std::string> Table::indexNames() const {
    notImplemented();
}
void Table::setFilter(std::string) {
    notImplemented();
}
const std::string& Table::filter() const {
    notImplemented();
}
void Table::setFiltered(bool) {
    notImplemented();
}
bool Table::isFiltered() const {
    notImplemented();
}
void Table::setFilterOptions(FilterOptions) {
    notImplemented();
}
FilterOptions Table::filterOptions() const {
    notImplemented();
}
void Table::setMasterSource(DataSource*) {
    notImplemented();
}
DataSource* Table::masterSource() const {
    notImplemented();
}
void Table::setMasterFields(std::string) {
    notImplemented();
}
void Table::setDetailFields(std::string) {
    notImplemented();
}
bool Table::locate(std::string_view, const std::vector<Value>&, LocateOptions) {
    notImplemented();
}
bool Table::locate(std::string_view, const Value&, LocateOptions) {
    notImplemented();
}
void Table::cloneCursor(Table&) {
    notImplemented();
}

} // namespace zd::ds
