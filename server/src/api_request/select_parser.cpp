/*
 * Parses a select list in two passes. withoutBlanks removes whitespace outside quotes. Then
 * SelectParser, a recursive descent parser, reads the text through one cursor: list reads items
 * separated by commas, item reads a name, alias, cast, hints and an optional parenthesised child
 * list that calls list again, and name and castType read single words. Every step stops early once
 * m_error is set, so the first failure is the one reported. Nesting depth and the total embed
 * count are checked against RequestLimits as the parser goes down.
 */
#include "api_request/select_parser.h"

#include <cctype>

namespace vendimo::api_request {
namespace {

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A doubled quote inside a quoted name flips the flag twice, so the state after it is the same as
// before.
std::string withoutBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (quoted || !isSpace(c)) {
            out.push_back(c);
        }
    }
    return out;
}

// An unquoted name ends at one of these characters. '.' and '*' are not among them, so "a.b" reads
// as one name.
bool endsName(char c)
{
    return c == ',' || c == ':' || c == '(' || c == ')' || c == '!' || c == '"';
}

// Recursive descent over the select text; the first failure stops it and names the position.
class SelectParser
{
public:
    // The limits are held by reference, so they must outlive run().
    SelectParser(std::string text, const RequestLimits &limits)
        : m_text(std::move(text))
        , m_limits(limits)
    {}

    Parsed<std::vector<SelectItem>> run()
    {
        auto items = list();
        // When list returns without an error but text is left over, the top level stopped at
        // something other than ','. Example: "a)" gives "unexpected ")"".
        if (!m_error && m_pos < m_text.size()) {
            fail("unexpected \"" + std::string(1, m_text[m_pos])
                 + "\" expecting \",\" or end of input");
        }
        if (m_error) {
            return errors::badQuery("failed to parse select parameter (" + m_text + ")", m_error);
        }
        return items;
    }

private:
    // Returns at the first item not followed by ','. The caller checks what comes next: ')' for an
    // embed, or the end of input at the top level. A trailing comma makes the next name() fail at
    // end of input.
    std::vector<SelectItem> list()
    {
        std::vector<SelectItem> items;
        while (!m_error) {
            items.push_back(item());
            if (m_error || !take(',')) {
                break;
            }
        }
        return items;
    }

    SelectItem item()
    {
        SelectItem item;
        // A star takes nothing more. Any cast or hint after it is left over and rejected by run.
        if (take('*')) {
            item.kind = SelectItem::Kind::Star;
            return item;
        }
        if (m_text.compare(m_pos, 3, "...") == 0) {
            fail("spread embedding (\"...\") is not supported");
            return item;
        }
        item.name = name();
        if (m_error)
            return item;
        // A single ':' means the first name was an alias. Example: "total:amount::text" gives
        // alias "total", name "amount" and cast "text". In "amount::text" the colon starts a cast
        // instead.
        if (peek(':') && !peekCast()) {
            ++m_pos;
            item.alias = std::move(item.name);
            item.name = name();
            if (m_error)
                return item;
        }
        // A cast ends the item, so a column with a cast can have no hints and no children.
        if (peekCast()) {
            m_pos += 2;
            item.cast = castType();
            return item;
        }
        bool hinted = false;
        // Example: "author!fk_x!inner(id)" gives hint "fk_x" and inner true. The words "inner" and
        // "left" set the join and never become the hint. A second word that is neither fails.
        while (!m_error && take('!')) {
            auto word = name();
            if (word == "inner") {
                item.inner = true;
            } else if (word == "left") {
                item.inner = false;
            } else if (!hinted) {
                item.hint = std::move(word);
                hinted = true;
            } else {
                fail("more than one hint on \"" + item.name + "\"");
            }
        }
        if (m_error)
            return item;
        if (take('(')) {
            item.kind = SelectItem::Kind::Embed;
            // Checked on the way down, so a hostile text never recurses past the limit.
            if (m_depth >= m_limits.maxEmbedDepth) {
                fail("embeddings are nested deeper than " + std::to_string(m_limits.maxEmbedDepth)
                     + " levels");
                return item;
            }
            if (++m_embeds > m_limits.maxEmbeds) {
                fail("more than " + std::to_string(m_limits.maxEmbeds) + " embeddings");
                return item;
            }
            ++m_depth;
            // "rel()" is accepted and has no children.
            if (!peek(')')) {
                item.children = list();
            }
            --m_depth;
            if (!m_error && !take(')')) {
                fail("expecting \")\" to close the embedding of \"" + item.name + "\"");
            }
        } else if (hinted || item.inner) {
            fail("expecting \"(\" after the hint of \"" + item.name + "\"");
        }
        return item;
    }

    std::string name()
    {
        std::string out;
        if (take('"')) {
            // A quoted name keeps any character; a doubled quote stands for one.
            while (true) {
                if (m_pos >= m_text.size()) {
                    fail("unterminated quoted name");
                    return out;
                }
                if (m_text[m_pos] == '"') {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                        out.push_back('"');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                out.push_back(m_text[m_pos++]);
            }
        } else {
            while (m_pos < m_text.size() && !endsName(m_text[m_pos])) {
                out.push_back(m_text[m_pos++]);
            }
        }
        // An empty quoted name ("") is refused the same way as a missing one.
        if (out.empty()) {
            fail(m_pos < m_text.size()
                     ? "unexpected \"" + std::string(1, m_text[m_pos]) + "\" expecting a name"
                     : "unexpected end of input expecting a name");
        }
        return out;
    }

    std::string castType()
    {
        std::string out;
        // Only letters, digits and '_' are read. For "varchar(10)" the cast is "varchar", and the
        // '(' left over then makes run fail.
        while (m_pos < m_text.size()
               && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) != 0
                   || m_text[m_pos] == '_')) {
            out.push_back(m_text[m_pos++]);
        }
        if (out.empty()) {
            fail("expecting a type name after \"::\"");
        }
        return out;
    }

    bool peek(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }
    bool peekCast() const { return m_text.compare(m_pos, 2, "::") == 0; }

    bool take(char c)
    {
        if (peek(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void fail(std::string message)
    {
        // Only the first message is kept, because later failures are usually caused by the first
        // one.
        if (!m_error) {
            m_error = std::move(message);
        }
    }

    std::string m_text;
    const RequestLimits &m_limits;
    std::size_t m_pos = 0;
    // The current nesting depth. It rises and falls as embeds are entered and left, while m_embeds
    // only grows.
    std::size_t m_depth = 0;
    std::size_t m_embeds = 0;
    std::optional<std::string> m_error;
};

} // namespace

Parsed<std::vector<SelectItem>> parseSelect(std::string_view text, const RequestLimits &limits)
{
    auto compact = withoutBlanks(text);
    // Text that held only whitespace also ends up empty here, and selects everything.
    if (compact.empty()) {
        return std::vector<SelectItem>{
            SelectItem{SelectItem::Kind::Star, {}, {}, {}, {}, false, {}}};
    }
    return SelectParser(std::move(compact), limits).run();
}

} // namespace vendimo::api_request
