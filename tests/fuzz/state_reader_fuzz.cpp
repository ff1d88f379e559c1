// Feeds arbitrary bytes to the state file's reader. Whatever it accepts must
// be an arrangement the world can use: every index names a document, every
// removed file is an absolute path deleted at least once, every file known by
// its identity an absolute path with a whole digest, every value is within
// the world's bounds (what was outside was corrected), and writing it and
// reading it again gives the very same arrangement, names byte for byte, with
// nothing to correct.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/arrangement_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedArrangement parsed = parseArrangement(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok) {
        if (parsed.problem.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const Arrangement& kept = parsed.arrangement;
    for (const KeptCollection& collection : kept.collections) {
        if (collection.parent >= kept.documents.size()) std::abort();
        for (std::size_t child : collection.children)
            if (child >= kept.documents.size() || child == collection.parent) std::abort();
    }
    for (const auto& [file, count] : kept.removed)
        if (file.empty() || file.front() != '/' || count == 0) std::abort();
    for (const auto& [file, identity] : kept.identities)
        if (file.empty() || file.front() != '/' || identity.digest.size() != 16) std::abort();
    ParsedArrangement again = parseArrangement(arrangementToJson(kept));
    if (!again.ok || !again.corrected.empty() || !(again.arrangement == kept)) std::abort();
    return 0;
}
