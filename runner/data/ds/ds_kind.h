// The six kinds of data-structure container, the tags of their handles and the marks by which
// a list or map owns a nested container.
#pragma once

#include <cstdint>

// DsKind: also the second argument of ds_exists and the kind of a collector proxy.
enum DsKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

// RefType tags of container handles.
constexpr uint32_t DS_TAG_LIST = 0x2000001u;
constexpr uint32_t DS_TAG_MAP = 0x2000002u;
constexpr uint32_t DS_TAG_GRID = 0x2000004u;
constexpr uint32_t DS_TAG_QUEUE = 0x2000008u;
constexpr uint32_t DS_TAG_STACK = 0x2000010u;
constexpr uint32_t DS_TAG_PRIORITY = 0x2000020u;

// DsMark: bits of a held value's kind word; the value is the index of a nested container that
// its holder owns.
constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
