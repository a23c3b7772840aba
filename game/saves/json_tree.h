// A JSON text read into a flat tree of plain nodes, for the save files' checks: no script value
// is made, so a tree is read and looked into on any thread. Standard JSON only; a member named
// twice holds its last value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum EJsonKind : uint8_t { JSON_NULL, JSON_BOOL, JSON_NUMBER, JSON_STRING, JSON_ARRAY, JSON_OBJECT };

// One value. The nodes of a tree lie in document order, each container followed by its
// elements or members.
struct CJsonNode {
    EJsonKind kind = JSON_NULL;
    // A number written without fraction or exponent (held in `whole`, else in `real`); a true
    // bool.
    bool integer = false;
    bool truth = false;
    // A string's or a member key's text is held by the tree, its escapes decoded (else it is read
    // from the text as it stands).
    bool decoded = false;
    bool keyDecoded = false;
    // The index of the node after this one and all it holds.
    uint32_t end = 0;
    // A container's elements or members.
    uint32_t count = 0;
    // The value's place in the text read.
    uint32_t at = 0;
    uint32_t length = 0;
    // The key of an object's member.
    uint32_t keyAt = 0;
    uint32_t keyLength = 0;
    // A string's text.
    uint32_t textAt = 0;
    uint32_t textLength = 0;
    // An integer beyond 64 bits is held at the nearest end of their range.
    int64_t whole = 0;
    double real = 0;
};

class CJsonTree {
  public:
    // Reads the text, which must outlive the tree's use, as one JSON document; false, with no
    // root, when it is none.
    bool Read(std::string_view text);

    const CJsonNode* Root() const { return m_nodes.empty() ? nullptr : &m_nodes[0]; }
    // The member of that key of an object (its last), or null.
    const CJsonNode* Member(const CJsonNode& object, std::string_view key) const;
    // The first element or member of a container, and the one after `child` in its container
    // `parent`; null past the last.
    const CJsonNode* First(const CJsonNode& parent) const;
    const CJsonNode* Next(const CJsonNode& parent, const CJsonNode& child) const;
    // A string's text, a member's key, and the text a value was read from.
    std::string_view Text(const CJsonNode& node) const;
    std::string_view Key(const CJsonNode& node) const;
    std::string_view Source(const CJsonNode& node) const;
    // Every node, in document order.
    const std::vector<CJsonNode>& Nodes() const { return m_nodes; }

  private:
    std::string_view m_text;
    std::vector<CJsonNode> m_nodes;
    // The decoded texts of strings and keys that hold escapes.
    std::string m_decoded;
};

// Decodes a string of JSON text (its quotes included) into `out`; false when it is none.
bool JsonTree_DecodeString(std::string_view quoted, std::string& out);
