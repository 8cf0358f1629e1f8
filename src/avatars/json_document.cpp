// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/json_document.h"

#include "avatars/json_pointer.h"

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kladdora::avatars::json_document {

namespace {

// Turns JSON text into a document and checks the shape of documents that already exist. decode()
// feeds parser events to DomBuilder, which keeps the open containers on a stack of its own and the
// JSON Pointer of the innermost one in m_path. structuralProblems() walks a finished value with a
// similar stack. Both apply the same depth limit and use the same messages, so a text and an
// already built value are refused in the same terms.
const QString kFiniteMessage = QStringLiteral("must be a finite number");

QString depthMessage()
{
    return QStringLiteral("must not be nested more than %1 levels deep").arg(kMaxJsonDepth);
}

using ObjectEntries = std::vector<std::pair<const std::string, Json>>;

// Builds the document from the parser's events. Objects are filled through
// their underlying list with a key index of their own, so an object with very
// many keys is still built in linear time (the ordered map's own insertion
// searches linearly).
class DomBuilder final : public nlohmann::json_sax<Json> {
public:
    Json root;
    QList<ValidationErrorDetail> problems;
    std::optional<Json::parse_error> syntaxError;

    // put() returns the address of the stored value, which is never null, so the value handlers
    // tell the parser to go on.
    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override
    {
        m_pendingKey = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        // 1e999 ends up here. It is recorded as a problem and not as a syntax error, so decode()
        // returns it instead of throwing.
        if (ex.id == 406) {
            // A number that overflows a double: decoded by JavaScript it would
            // be an infinity, so report it the way non-finite numbers are.
            problems.append({QString::fromStdString(pathOfNextValue()), kFiniteMessage});
            return false;
        }
        // The copy keeps the exact exception for decode() to throw after the parser has returned;
        // any other library error is wrapped as a parse error.
        if (const auto* parseError = dynamic_cast<const Json::parse_error*>(&ex))
            syntaxError.emplace(*parseError);
        else
            syntaxError.emplace(Json::parse_error::create(101, 0, ex.what(), nullptr));
        return false;
    }

private:
    // One open container. The pointer stays valid because values are added only to the innermost
    // container, so the list that holds this one does not grow until this one is closed.
    // pathLength is the length of the parent's path, which close() cuts m_path back to.
    struct Frame {
        Json* container;
        std::size_t pathLength;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    std::vector<Frame> m_stack;
    std::string m_path;
    std::string m_pendingKey;

    std::string pathOfNextValue() const
    {
        std::string path = m_path;
        if (!m_stack.empty()) {
            const Json& container = *m_stack.back().container;
            // The array's current size is the index the coming element will get.
            if (container.is_array())
                appendPointerIndex(path, container.size());
            else
                appendPointerKey(path, m_pendingKey);
        }
        return path;
    }

    Json* put(Json&& value)
    {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        Frame& frame = m_stack.back();
        if (frame.container->is_array()) {
            auto& array = frame.container->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        auto& entries = static_cast<ObjectEntries&>(frame.container->get_ref<Json::object_t&>());
        constexpr std::size_t kIndexFrom = 16;
        // Up to 16 keys are found by a plain scan. The next key builds the index once from the
        // entries so far, and later keys of this object use it.
        if (!frame.index && entries.size() >= kIndexFrom) {
            frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < entries.size(); ++i)
                frame.index->emplace(entries[i].first, i);
        }
        if (frame.index) {
            auto found = frame.index->find(m_pendingKey);
            if (found != frame.index->end()) {
                // A repeated key overwrites in place: {"a":1,"b":2,"a":3} keeps "a" first, now
                // with the value 3.
                entries[found->second].second = std::move(value);
                return &entries[found->second].second;
            }
            // The key is copied here because it is moved into the entry only further down; the
            // position is the one that entry is about to take.
            frame.index->emplace(m_pendingKey, entries.size());
        } else {
            for (auto& entry : entries) {
                if (entry.first == m_pendingKey) {
                    entry.second = std::move(value);
                    return &entry.second;
                }
            }
        }
        entries.emplace_back(std::move(m_pendingKey), std::move(value));
        return &entries.back().second;
    }

    bool open(Json&& container)
    {
        // Worked out before put(), which uses up the pending key or lengthens the array.
        std::string path = pathOfNextValue();
        if (static_cast<int>(m_stack.size()) >= kMaxJsonDepth) {
            problems.append({QString::fromStdString(path), depthMessage()});
            return false;
        }
        Json* placed = put(std::move(container));
        // Opening "b" inside "/a" saves the length 2 and then sets m_path to "/a/b"; close() cuts
        // it back to "/a".
        m_stack.push_back({placed, m_path.size(), nullptr});
        m_path = std::move(path);
        return true;
    }

    bool close()
    {
        m_path.resize(m_stack.back().pathLength);
        m_stack.pop_back();
        return true;
    }
};

} // namespace

Decoded decode(std::string_view text)
{
    DomBuilder builder;
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (builder.syntaxError)
        throw *builder.syntaxError;
    Decoded result;
    result.problems = std::move(builder.problems);
    // After an early stop the root is only partly filled, so the value is left null.
    if (ok && result.problems.isEmpty())
        result.value = std::move(builder.root);
    return result;
}

QList<ValidationErrorDetail> structuralProblems(const Json& value)
{
    struct Frame {
        const Json* node;
        std::size_t next; // next child to visit
    };

    // The pointer of the node on top of the stack, built only when needed.
    auto pointerOf = [](const std::vector<Frame>& stack) {
        std::string path;
        for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
            const Frame& parent = stack[i];
            // next has already moved past the child being visited.
            const std::size_t childIndex = parent.next - 1;
            if (parent.node->is_array())
                appendPointerIndex(path, childIndex);
            else
                appendPointerKey(path,
                    static_cast<const ObjectEntries&>(parent.node->get_ref<const Json::object_t&>())[childIndex].first);
        }
        return QString::fromStdString(path);
    };

    QList<ValidationErrorDetail> nonFinite;
    std::vector<Frame> stack;
    stack.push_back({&value, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Json& node = *top.node;
        // Zero only on the first visit, so a node is checked once, before its children.
        if (top.next == 0) {
            if (node.is_number_float() && !std::isfinite(node.get<double>()))
                nonFinite.append({pointerOf(stack), kFiniteMessage});
            // The stack includes this node, so a container at level kMaxJsonDepth + 1 is the first
            // one refused, as in decode(). Numbers gathered so far are dropped.
            if (node.is_structured() && static_cast<int>(stack.size()) > kMaxJsonDepth)
                return {{pointerOf(stack), depthMessage()}};
        }
        if (!node.is_structured() || top.next >= node.size()) {
            stack.pop_back();
            continue;
        }
        // Advanced before the push, which may move the stack's storage and leave `top` dangling.
        const std::size_t child = top.next++;
        const Json* childNode = node.is_array()
            ? &node.get_ref<const Json::array_t&>()[child]
            : &static_cast<const ObjectEntries&>(node.get_ref<const Json::object_t&>())[child].second;
        stack.push_back({childNode, 0});
    }
    return nonFinite;
}

} // namespace kladdora::avatars::json_document
