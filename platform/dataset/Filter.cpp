/*
 * Compiles a filter text once into a tree of nodes and evaluates that tree against rows of cells.
 * The Parser turns the text into tokens one at a time, builds nodes by precedence (or, then and,
 * then not, then a single comparison) and asks the resolver for each field's column and type.
 * Literals compared with a column are converted to that column's type while parsing, and simple
 * Like patterns are given a shape. Evaluation then walks the tree with the same case setting.
 */
#include "platform/dataset/Filter.h"

#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"
#include "platform/text/AsciiCase.h"

#include <cctype>

namespace zd::ds::detail {

namespace {

// The six comparison operators; the tokenizer's "<>" and "!=" both become Ne.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// One side of a comparison: a column (col and type set from the resolver) when isColumn is true,
// otherwise the parsed literal.
struct Operand {
    bool isColumn = false;
    int col = -1;
    FieldType type = FieldType::Text;
    Value literal;
};

bool isTextType(FieldType t) {
    return t == FieldType::Text || t == FieldType::Memo;
}

} // namespace

// One tree node: And and Or use both a and b, Not uses only a, and Compare, Like and IsNull use
// left and right. The True kind with no children is what a blank filter compiles to.
struct CompiledFilter::Node {
    enum class Kind { And, Or, Not, Compare, Like, IsNull, True } kind = Kind::True;
    std::unique_ptr<Node> a;
    std::unique_ptr<Node> b;
    Op op = Op::Eq;
    Operand left;
    Operand right;
    // Turns IsNull into "is not null" and Like into "not like".
    bool negate = false;
    // Like patterns of the usual shapes are matched without the general matcher.
    enum class Shape { General, Equal, Prefix, Suffix, Contains } shape = Shape::General;
    std::string literal; // the pattern without its outer '%'; folded for Contains with ci
};

namespace {

using Node = CompiledFilter::Node;

// Letters, '_' and any byte of a multi-byte character start or continue a field name.
bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

// Token kinds; End also serves as the current token once the text is used up.
enum class Tok { End, Ident, String, Number, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier, string value, number digits or operator
    // Zero-based offset into the text; fail() reports it plus one.
    std::size_t pos = 0;
};

// Recursive-descent parser with one token of lookahead held in tok_. The precedence runs from or
// (loosest) through and and not down to a single comparison.
class Parser {
public:
    Parser(std::string_view text, bool ci, const FilterResolver& resolve)
        : text_(text), ci_(ci), resolve_(resolve) {
        // Reads the first token so that every parse method can start by looking at tok_.
        advance();
    }

    std::unique_ptr<Node> parseAll() {
        auto n = parseOr();
        // A complete expression followed by more text, such as "a = 1 b", is rejected at the first
        // leftover token.
        if (tok_.kind != Tok::End)
            fail("unexpected '" + tok_.text + "'", tok_.pos);
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& why, std::size_t pos) const {
        throw FilterError("Filter \"" + std::string(text_) + "\" does not parse: " + why +
                          " at position " + std::to_string(pos + 1));
    }

    // A name written in brackets is never a keyword, so [and] or [null] can name a field.
    bool isKeyword(const Token& t, std::string_view kw) const {
        return t.kind == Tok::Ident && text::equalsIgnoringAsciiCase(t.text, kw) && !bracketed_;
    }

    void advance() {
        bracketed_ = false;
        while (i_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[i_])))
            ++i_;
        tok_ = Token{};
        tok_.pos = i_;
        if (i_ >= text_.size()) {
            tok_.kind = Tok::End;
            tok_.text = "end of text";
            return;
        }
        const char c = text_[i_];
        // Quoted text, where two quotes stand for one: 'it''s' gives the string it's.
        if (c == '\'') {
            ++i_;
            std::string s;
            for (;;) {
                if (i_ >= text_.size())
                    fail("unterminated quoted text", tok_.pos);
                if (text_[i_] == '\'') {
                    if (i_ + 1 < text_.size() && text_[i_ + 1] == '\'') {
                        s += '\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                s += text_[i_++];
            }
            tok_.kind = Tok::String;
            tok_.text = std::move(s);
            return;
        }
        // A bracketed name runs to the first ']' with no escape, so it may hold spaces but not
        // ']'.
        if (c == '[') {
            const std::size_t end = text_.find(']', i_ + 1);
            if (end == std::string_view::npos)
                fail("unterminated [field name]", tok_.pos);
            tok_.kind = Tok::Ident;
            tok_.text = std::string(text_.substr(i_ + 1, end - i_ - 1));
            i_ = end + 1;
            bracketed_ = true;
            return;
        }
        // A '-' starts a number only when a digit follows it. Only digits are taken, so in "1.5"
        // the '.' ends the number and then fails as an unexpected character.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && i_ + 1 < text_.size() &&
             std::isdigit(static_cast<unsigned char>(text_[i_ + 1])))) {
            std::size_t j = i_ + 1;
            while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j])))
                ++j;
            tok_.kind = Tok::Number;
            tok_.text = std::string(text_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        if (isNameStart(c)) {
            std::size_t j = i_ + 1;
            while (j < text_.size() &&
                   (isNameStart(text_[j]) || std::isdigit(static_cast<unsigned char>(text_[j]))))
                ++j;
            tok_.kind = Tok::Ident;
            tok_.text = std::string(text_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        if (c == '(' || c == ')') {
            tok_.kind = c == '(' ? Tok::LParen : Tok::RParen;
            tok_.text = std::string(1, c);
            ++i_;
            return;
        }
        // The two-character operators are listed first so that "<=" is not read as "<" followed by
        // "=".
        static constexpr std::string_view ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (std::string_view op : ops) {
            if (text_.substr(i_, op.size()) == op) {
                tok_.kind = Tok::Op;
                tok_.text = std::string(op);
                i_ += op.size();
                return;
            }
        }
        fail("unexpected character '" + std::string(1, c) + "'", tok_.pos);
    }

    // Limits recursion depth to 100. The count rises on each parseOr (each parenthesis level) and
    // on each 'not'.
    void enter() {
        if (++depth_ > 100)
            fail("nested too deeply", tok_.pos);
    }

    // Builds a left-leaning chain: "a or b or c" becomes Or(Or(a, b), c).
    std::unique_ptr<Node> parseOr() {
        enter();
        auto left = parseAnd();
        while (isKeyword(tok_, "or")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Or;
            n->a = std::move(left);
            n->b = parseAnd();
            left = std::move(n);
        }
        --depth_;
        return left;
    }

    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (isKeyword(tok_, "and")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::And;
            n->a = std::move(left);
            n->b = parseNot();
            left = std::move(n);
        }
        return left;
    }

    // 'not' binds tighter than 'and', so "not a = 1 and b = 2" becomes And(Not(a = 1), b = 2). It
    // recurses itself so that "not not x" nests.
    std::unique_ptr<Node> parseNot() {
        if (isKeyword(tok_, "not")) {
            enter();
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->a = parseNot();
            --depth_;
            return n;
        }
        if (tok_.kind == Tok::LParen) {
            advance();
            auto n = parseOr();
            if (tok_.kind != Tok::RParen)
                fail("expected ')' but found '" + tok_.text + "'", tok_.pos);
            advance();
            return n;
        }
        return parseComparison();
    }

    // Reads one value: quoted text, an integer that must fit parseInteger and is stored as int,
    // true/false, or a bare field name that is not a reserved word. A reserved word can still name
    // a field when it is bracketed.
    Operand parseOperand() {
        Operand o;
        if (tok_.kind == Tok::String) {
            o.literal = Value(tok_.text);
        } else if (tok_.kind == Tok::Number) {
            auto n = value_ops::parseInteger(tok_.text);
            if (!n)
                fail("number " + tok_.text + " is out of range", tok_.pos);
            o.literal = Value(int(*n));
        } else if (isKeyword(tok_, "true") || isKeyword(tok_, "false")) {
            o.literal = Value(isKeyword(tok_, "true"));
        } else if (tok_.kind == Tok::Ident && !isKeyword(tok_, "and") && !isKeyword(tok_, "or") &&
                   !isKeyword(tok_, "not") && !isKeyword(tok_, "like") && !isKeyword(tok_, "is") &&
                   !isKeyword(tok_, "null")) {
            std::string error;
            auto c = resolve_(tok_.text, error);
            if (!c)
                fail(error, tok_.pos);
            o.isColumn = true;
            o.col = c->col;
            o.type = c->type;
        } else {
            fail("expected a field name or a value but found '" + tok_.text + "'", tok_.pos);
        }
        advance();
        return o;
    }

    // A literal compared with a column takes the column's type, so '219' meets an integer.
    void bind(Operand& literal, const Operand& column, std::size_t pos) {
        // Only a literal facing a column is converted; two literals, or two columns, are left as
        // parsed.
        if (literal.isColumn || !column.isColumn)
            return;
        // A text column turns the literal into its text form, so 219 compared with a text field
        // becomes "219".
        if (isTextType(column.type)) {
            literal.literal = Value(literal.literal.toString());
            return;
        }
        try {
            literal.literal = value_ops::convert(literal.literal, column.type, 0);
        } catch (const Error& e) {
            fail(std::string(e.what()) + " for a " + std::string(typeName(column.type)) + " field",
                 pos);
        }
        // A conversion that gives null is refused, because a null operand would never compare
        // true.
        if (literal.literal.isNull())
            fail("an empty value cannot be compared with a " + std::string(typeName(column.type)) +
                     " field",
                 pos);
    }

    // Picks a fast matcher when '%' appears only at the ends and '_' does not appear at all. For
    // example, 'ab%' becomes Prefix "ab", '%ab' becomes Suffix and '%ab%' becomes Contains. 'a%b'
    // stays General. A lone '%' becomes Suffix with an empty literal.
    void shapeLike(Node& n) const {
        std::string_view p = n.right.literal.text();
        if (p.find('_') != std::string_view::npos)
            return;
        const bool lead = !p.empty() && p.front() == '%';
        if (lead)
            p.remove_prefix(1);
        const bool trail = !p.empty() && p.back() == '%';
        if (trail)
            p.remove_suffix(1);
        if (p.find('%') != std::string_view::npos)
            return;
        n.shape = lead ? (trail ? Node::Shape::Contains : Node::Shape::Suffix)
                       : (trail ? Node::Shape::Prefix : Node::Shape::Equal);
        // Only the Contains literal is stored upper-folded when ci is set; the other shapes keep
        // the pattern as written and pass ci to the matcher.
        n.literal =
            (n.shape == Node::Shape::Contains && ci_) ? text::toAsciiUpper(p) : std::string(p);
    }

    // Parses one of three forms: "X is [not] null", "X [not] like 'pattern'", or "X op Y". An 'is'
    // test requires X to be a field.
    std::unique_ptr<Node> parseComparison() {
        const std::size_t leftPos = tok_.pos;
        auto n = std::make_unique<Node>();
        n->left = parseOperand();
        if (isKeyword(tok_, "is")) {
            if (!n->left.isColumn)
                fail("'is null' needs a field", leftPos);
            advance();
            if (isKeyword(tok_, "not")) {
                n->negate = true;
                advance();
            }
            if (!isKeyword(tok_, "null"))
                fail("expected 'null' but found '" + tok_.text + "'", tok_.pos);
            advance();
            n->kind = Node::Kind::IsNull;
            return n;
        }
        bool negateLike = false;
        // Here 'not' is accepted only directly before 'like'.
        if (isKeyword(tok_, "not")) {
            negateLike = true;
            advance();
            if (!isKeyword(tok_, "like"))
                fail("expected 'like' after 'not' but found '" + tok_.text + "'", tok_.pos);
        }
        if (isKeyword(tok_, "like")) {
            advance();
            const std::size_t patPos = tok_.pos;
            n->right = parseOperand();
            if (n->right.isColumn)
                fail("a Like pattern must be quoted text", patPos);
            // A numeric or boolean pattern is used through its text form, so like 12 matches
            // against "12".
            n->right.literal = Value(n->right.literal.toString());
            n->kind = Node::Kind::Like;
            n->negate = negateLike;
            shapeLike(*n);
            return n;
        }
        if (tok_.kind != Tok::Op)
            fail("expected an operator but found '" + tok_.text + "'", tok_.pos);
        const std::string op = tok_.text;
        // The tokenizer yields only the seven operators, so every text not matched earlier in this
        // chain is ">=".
        n->op = op == "="                    ? Op::Eq
                : (op == "<>" || op == "!=") ? Op::Ne
                : op == "<"                  ? Op::Lt
                : op == "<="                 ? Op::Le
                : op == ">"                  ? Op::Gt
                                             : Op::Ge;
        advance();
        const std::size_t rightPos = tok_.pos;
        n->right = parseOperand();
        // Binds in both directions, so the column may stand on either side: "5 < [Qty]" converts 5
        // just as "[Qty] > 5" does.
        bind(n->right, n->left, rightPos);
        bind(n->left, n->right, leftPos);
        n->kind = Node::Kind::Compare;
        return n;
    }

    // A view of the caller's text; it must outlive the parser, because token positions and error
    // messages read from it.
    std::string_view text_;
    bool ci_;
    const FilterResolver& resolve_;
    std::size_t i_ = 0;
    Token tok_;
    bool bracketed_ = false;
    int depth_ = 0;
};

// For a column, `row` must hold at least col + 1 cells.
const Value& operandValue(const Operand& o, const Value* row) {
    return o.isColumn ? row[o.col] : o.literal;
}

// Returns the truth of one comparison. A null text column reads as the empty text, so [Name] = ''
// also matches null names. Any other null makes every operator false, including <>. Values of the
// same kind are ordered by compareKeys; mixed kinds, possible between two columns or two literals,
// compare their text forms.
bool compare(const Node& n, const Value* row, bool ci) {
    static const Value empty{std::string()};
    const Value* a = &operandValue(n.left, row);
    const Value* b = &operandValue(n.right, row);
    // A null text reads as the empty text; other nulls never compare.
    if (a->isNull() && n.left.isColumn && isTextType(n.left.type))
        a = &empty;
    if (b->isNull() && n.right.isColumn && isTextType(n.right.type))
        b = &empty;
    if (a->isNull() || b->isNull())
        return false;
    int c;
    if (a->kind() == b->kind()) {
        c = value_ops::compareKeys(*a, *b, ci);
    } else {
        c = text_util::compare(a->toString(), b->toString(), ci);
    }
    switch (n.op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Gt:
        return c > 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

bool eval(const Node& n, const Value* row, bool ci) {
    switch (n.kind) {
    case Node::Kind::True:
        return true;
    case Node::Kind::And:
        // && and || skip the right subtree once the left one decides the result.
        return eval(*n.a, row, ci) && eval(*n.b, row, ci);
    case Node::Kind::Or:
        return eval(*n.a, row, ci) || eval(*n.b, row, ci);
    case Node::Kind::Not:
        return !eval(*n.a, row, ci);
    case Node::Kind::Compare:
        return compare(n, row, ci);
    case Node::Kind::Like: {
        const Value& v = operandValue(n.left, row);
        std::string other;
        std::string_view s;
        // A text value is viewed in place; any other kind is matched through a temporary text copy
        // held in `other`.
        if (v.kind() == Value::Kind::Text) {
            s = v.text();
        } else {
            other = v.toString();
            s = other;
        }
        bool m = false;
        switch (n.shape) {
        case Node::Shape::General:
            m = text_util::like(s, n.right.literal.text(), ci);
            break;
        case Node::Shape::Equal:
            m = text_util::equals(s, n.literal, ci);
            break;
        case Node::Shape::Prefix:
            m = text_util::startsWith(s, n.literal, ci);
            break;
        case Node::Shape::Suffix:
            m = text_util::endsWith(s, n.literal, ci);
            break;
        case Node::Shape::Contains:
            m = text_util::contains(s, n.literal, ci);
            break;
        }
        // The inequality flips the match for "not like".
        return m != n.negate;
    }
    case Node::Kind::IsNull:
        // Reads the cell directly; parseComparison guarantees that left is a column.
        return row[n.left.col].isNull() != n.negate;
    }
    return false;
}

} // namespace

// Defined here, where Node is complete, because destroying root_ needs Node's full type.
CompiledFilter::~CompiledFilter() = default;

std::unique_ptr<CompiledFilter> CompiledFilter::compile(std::string_view text, bool caseInsensitive,
                                                        const FilterResolver& resolve) {
    // Uses plain new because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<CompiledFilter> f(new CompiledFilter);
    f->ci_ = caseInsensitive;
    // Empty or all-whitespace text gets the default True node, which lets every row pass without a
    // parse.
    bool blank = true;
    for (char c : text)
        blank = blank && std::isspace(static_cast<unsigned char>(c));
    if (blank) {
        f->root_ = std::make_unique<Node>();
        return f;
    }
    Parser p(text, caseInsensitive, resolve);
    f->root_ = p.parseAll();
    return f;
}

// `row` must cover every column the resolver returned during compile.
bool CompiledFilter::matches(const Value* row) const {
    return eval(*root_, row, ci_);
}

} // namespace zd::ds::detail
