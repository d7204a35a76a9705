/*
 * Implements each proxy method the same way: fetch the method's command, set its input parameters
 * by position, execute, then read the results back from the positions after the inputs. The spec
 * list handed to command() fixes those positions, so parameter(i) always refers to the i-th entry
 * of that list. Result streams pass through handOver(), which applies the proxy's instance-owner
 * setting. preparedCommand() lets a caller inspect the command a method has built so far.
 */
#include "projectserver/TServerMethods1Client.h"

namespace zd {
namespace {

using rpc::ParamDirection;
using rpc::ParameterSpec;
using rpc::ParamType;

// Shared parameter specs. A spec's place in the list given to command() is the index later used
// with parameter(); for example, FileVersion's {kText, kInt, kIntResult} makes parameter(2) its
// return value.
constexpr ParameterSpec kText{ParamType::Text, ParamDirection::Input};
constexpr ParameterSpec kInt{ParamType::Int32, ParamDirection::Input};
constexpr ParameterSpec kStream{ParamType::Stream, ParamDirection::Input};
constexpr ParameterSpec kTextInOut{ParamType::Text, ParamDirection::InOut};
constexpr ParameterSpec kIntInOut{ParamType::Int32, ParamDirection::InOut};
constexpr ParameterSpec kTextResult{ParamType::Text, ParamDirection::ReturnValue};
constexpr ParameterSpec kIntResult{ParamType::Int32, ParamDirection::ReturnValue};
constexpr ParameterSpec kStreamResult{ParamType::Stream, ParamDirection::ReturnValue};

} // namespace

// Delegates with the owner flag set to true, so streams returned by the GetFile methods stay owned
// by the proxy.
TServerMethods1Client::TServerMethods1Client(rpc::Connection* ADBXConnection)
    : TServerMethods1Client(ADBXConnection, true) {}

// The flag is passed on unchanged to ClientProxy, which decides who frees the returned streams.
TServerMethods1Client::TServerMethods1Client(rpc::Connection* ADBXConnection, bool AInstanceOwner)
    : rpc::ClientProxy(ADBXConnection, AInstanceOwner) {}

TServerMethods1Client::~TServerMethods1Client() = default;

// GetProjects has no inputs, so its return value sits at parameter 0.
std::string TServerMethods1Client::GetProjects() {
    auto& cmd = command(FGetProjectsCommand, "TServerMethods1.GetProjects", {kTextResult});
    cmd.execute();
    return cmd.parameter(0).text();
}

// The inputs must be set before execute(); the result is read only after it, from index 2, behind
// the two inputs.
std::int32_t TServerMethods1Client::FileVersion(const std::string& ProjectID, std::int32_t FileNr) {
    auto& cmd =
        command(FFileVersionCommand, "TServerMethods1.FileVersion", {kText, kInt, kIntResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(FileNr);
    cmd.execute();
    return cmd.parameter(2).int32();
}

// receiveInto() is set before execute() so the bytes land in `into` while the reply arrives; when
// `into` is empty, the result arrives in a new memory stream.
rpc::StreamHandle TServerMethods1Client::GetFile(const std::string& ProjectID, std::int32_t FileNr,
                                                 rpc::StreamHandle into) {
    auto& cmd = command(FGetFileCommand, "TServerMethods1.GetFile", {kText, kInt, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(FileNr);
    cmd.parameter(2).receiveInto(std::move(into));
    cmd.execute();
    // handOver() returns the result stream according to the owner flag: borrowed when it is true,
    // owned by the caller when it is false.
    return handOver(cmd.parameter(2));
}

std::int32_t TServerMethods1Client::GetMobiel(const std::string& ProjectID) {
    auto& cmd = command(FGetMobielCommand, "TServerMethods1.GetMobiel", {kText, kIntResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.execute();
    return cmd.parameter(1).int32();
}

// Naam and Versie are written back only after execute() returns, so a call that throws leaves the
// caller's values unchanged.
void TServerMethods1Client::GetMobielNaamVersie(const std::string& ProjectID, std::int32_t MobielNr,
                                                std::string& Naam, std::int32_t& Versie) {
    auto& cmd = command(FGetMobielNaamVersieCommand, "TServerMethods1.GetMobielNaamVersie",
                        {kText, kInt, kTextInOut, kIntInOut});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(MobielNr);
    cmd.parameter(2).setText(Naam);
    cmd.parameter(3).setInt32(Versie);
    cmd.execute();
    // The InOut parameters at 2 and 3 now hold the server's values and replace the ones sent.
    Naam = cmd.parameter(2).text();
    Versie = cmd.parameter(3).int32();
}

rpc::StreamHandle TServerMethods1Client::GetFileMobiel(const std::string& ProjectID,
                                                       const std::string& Naam,
                                                       std::int32_t MobielFileNr,
                                                       rpc::StreamHandle into) {
    auto& cmd = command(FGetFileMobielCommand, "TServerMethods1.GetFileMobiel",
                        {kText, kText, kInt, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setText(Naam);
    cmd.parameter(2).setInt32(MobielFileNr);
    cmd.parameter(3).receiveInto(std::move(into));
    cmd.execute();
    return handOver(cmd.parameter(3));
}

std::int32_t TServerMethods1Client::GetTouch(const std::string& ProjectID) {
    auto& cmd = command(FGetTouchCommand, "TServerMethods1.GetTouch", {kText, kIntResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.execute();
    return cmd.parameter(1).int32();
}

// Same shape as GetMobielNaamVersie: two inputs followed by two InOut values, with the same rule
// that the values change only on success.
void TServerMethods1Client::GetTouchNaamVersie(const std::string& ProjectID, std::int32_t TouchNr,
                                               std::string& Naam, std::int32_t& Versie) {
    auto& cmd = command(FGetTouchNaamVersieCommand, "TServerMethods1.GetTouchNaamVersie",
                        {kText, kInt, kTextInOut, kIntInOut});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(TouchNr);
    cmd.parameter(2).setText(Naam);
    cmd.parameter(3).setInt32(Versie);
    cmd.execute();
    Naam = cmd.parameter(2).text();
    Versie = cmd.parameter(3).int32();
}

rpc::StreamHandle TServerMethods1Client::GetFileTouch(const std::string& ProjectID,
                                                      const std::string& Naam,
                                                      std::int32_t TouchFileNr,
                                                      rpc::StreamHandle into) {
    auto& cmd = command(FGetFileTouchCommand, "TServerMethods1.GetFileTouch",
                        {kText, kText, kInt, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setText(Naam);
    cmd.parameter(2).setInt32(TouchFileNr);
    cmd.parameter(3).receiveInto(std::move(into));
    cmd.execute();
    return handOver(cmd.parameter(3));
}

// Returns the int result at index 1, behind the single text input.
std::int32_t TServerMethods1Client::GetServerData(const std::string& ProjectID) {
    auto& cmd =
        command(FGetServerDataCommand, "TServerMethods1.GetServerData", {kText, kIntResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.execute();
    return cmd.parameter(1).int32();
}

// This method has only one InOut value, Versie at index 2, and no name parameter.
void TServerMethods1Client::GetServerDataNaamVersie(const std::string& ProjectID,
                                                    std::int32_t ServerDataNr,
                                                    std::int32_t& Versie) {
    auto& cmd = command(FGetServerDataNaamVersieCommand, "TServerMethods1.GetServerDataNaamVersie",
                        {kText, kInt, kIntInOut});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(ServerDataNr);
    cmd.parameter(2).setInt32(Versie);
    cmd.execute();
    // Versie is replaced only after a successful execute().
    Versie = cmd.parameter(2).int32();
}

rpc::StreamHandle TServerMethods1Client::GetFileServerData(const std::string& ProjectID,
                                                           std::int32_t ServerDataFileNr,
                                                           rpc::StreamHandle into) {
    auto& cmd = command(FGetFileServerDataCommand, "TServerMethods1.GetFileServerData",
                        {kText, kInt, kStreamResult});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(ServerDataFileNr);
    cmd.parameter(2).receiveInto(std::move(into));
    cmd.execute();
    return handOver(cmd.parameter(2));
}

// The stream is moved into the parameter. Sending the call reads it to its end and then releases
// the handle, so the caller must not use it afterwards. No result is read back.
void TServerMethods1Client::PutFile(const std::string& ProjectID, std::int32_t FileNr,
                                    rpc::StreamHandle FileStream) {
    auto& cmd = command(FPutFileCommand, "TServerMethods1.PutFile", {kText, kInt, kStream});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setInt32(FileNr);
    cmd.parameter(2).setStream(std::move(FileStream));
    cmd.execute();
}

// Same as PutFile, with Naam placed between the project and the file number, which moves the
// stream to index 3.
void TServerMethods1Client::PutFileMobiel(const std::string& ProjectID, const std::string& Naam,
                                          std::int32_t FileNr, rpc::StreamHandle FileStream) {
    auto& cmd = command(FPutFileMobielCommand, "TServerMethods1.PutFileMobiel",
                        {kText, kText, kInt, kStream});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setText(Naam);
    cmd.parameter(2).setInt32(FileNr);
    cmd.parameter(3).setStream(std::move(FileStream));
    cmd.execute();
}

void TServerMethods1Client::PutFileTouch(const std::string& ProjectID, const std::string& Naam,
                                         std::int32_t FileNr, rpc::StreamHandle FileStream) {
    auto& cmd = command(FPutFileTouchCommand, "TServerMethods1.PutFileTouch",
                        {kText, kText, kInt, kStream});
    cmd.parameter(0).setText(ProjectID);
    cmd.parameter(1).setText(Naam);
    cmd.parameter(2).setInt32(FileNr);
    cmd.parameter(3).setStream(std::move(FileStream));
    cmd.execute();
}

// A linear scan over the fifteen command slots. Slots still empty, for methods not yet called, are
// skipped, and the first command whose text equals `methodText` is returned.
const rpc::Command* TServerMethods1Client::preparedCommand(std::string_view methodText) const {
    for (const auto* slot :
         {&FGetProjectsCommand, &FFileVersionCommand, &FGetFileCommand, &FGetMobielCommand,
          &FGetMobielNaamVersieCommand, &FGetFileMobielCommand, &FGetTouchCommand,
          &FGetTouchNaamVersieCommand, &FGetFileTouchCommand, &FGetServerDataCommand,
          &FGetServerDataNaamVersieCommand, &FGetFileServerDataCommand, &FPutFileCommand,
          &FPutFileMobielCommand, &FPutFileTouchCommand}) {
        // Checking *slot first avoids dereferencing an empty unique_ptr for a method that has not
        // been called.
        if (*slot && (*slot)->text() == methodText) {
            return slot->get();
        }
    }
    // Returned both for a method not yet called and for text that matches no slot.
    return nullptr;
}

} // namespace zd
