#pragma once

#include <string>
#include <vector>

// Names as crafted archives store them, in bytes of Windows-1252, with
// whether extraction takes them and how every message and listing shows
// them. The one table of names: the layout's rule is held to all of it, and
// each layer above runs it through its own door.
struct tcStoredName {
    std::string stored;
    bool plain;
    std::string shown; // UTF-8, escaped as people see it
};

const std::vector<tcStoredName>& StoredNames();
