/*
 * Recognises files by device, inode, size, modification time and a digest of their content, so
 * that an arrangement can follow files that were renamed. identifyFiles examines the world's files
 * and reuses a kept digest where a file looks unchanged. followRenames takes such a set as
 * `current`, matches it with the identities kept in the arrangement and rewrites the paths in
 * place. identitiesNamed narrows a set to the files an arrangement names.
 */
#include "state/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "state/state_location.h"

namespace {

// Reads `length` bytes at `offset`; false on an error or a short read (the
// file shrank since it was examined).
bool readAt(int fd, std::uint64_t offset, std::size_t length, std::string& into) {
    std::string bytes(length, '\0');
    std::size_t got = 0;
    while (got < length) {
        ssize_t n = pread(fd, &bytes[got], length - got, static_cast<off_t>(offset + got));
        // Zero means the file ended early and counts as a failure, like an error. A short but
        // positive count just goes round the loop again.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    // Appended only once all bytes are in, so a failed call leaves `into` unchanged, and
    // contentDigest can chain two calls on it.
    into += bytes;
    return true;
}

// The paths the arrangement names, documents first, in their order.
std::vector<std::string> namedFiles(const Arrangement& arrangement) {
    // Returns copies, each path once. followRenames relies on that, as it renames inside the
    // arrangement while walking the list.
    std::vector<std::string> named;
    std::set<std::string> seen;
    for (const KeptDocument& document : arrangement.documents)
        if (!document.file.empty() && seen.insert(document.file).second) named.push_back(document.file);
    for (const auto& [file, count] : arrangement.removed)
        if (seen.insert(file).second) named.push_back(file);
    return named;
}

// `from` and `to` must differ, or the count would be erased along with the old name. followRenames
// ensures it: the new name is in the world or unclaimed, the old one is not.
void rename(Arrangement& kept, const std::string& from, const std::string& to) {
    for (KeptDocument& document : kept.documents)
        if (document.file == from) document.file = to;
    auto removed = kept.removed.find(from);
    if (removed != kept.removed.end()) {
        // Adds to a count the new name may already have: 2 deletions under the old name and 1
        // under the new give 3.
        kept.removed[to] += removed->second;
        kept.removed.erase(removed);
    }
    kept.identities.erase(from);
}

std::string resolved(const std::string& path) {
    char* canonical = realpath(path.c_str(), nullptr);
    if (!canonical) return "";
    std::string result = canonical;
    std::free(canonical);
    return result;
}

// A file system hands a freed inode to the next new file at once: the time
// of the last change, which a rename keeps, tells a renamed file from a new
// one written after a deletion.
bool sameInode(const KeptIdentity& a, const KeptIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified;
}

bool sameContent(const KeptIdentity& a, const KeptIdentity& b) {
    // Device and inode are left out, so a file moved to another file system can still match. An
    // empty digest matches nothing.
    return a.size == b.size && !a.digest.empty() && a.digest == b.digest;
}

}  // namespace

// Follows symbolic links, so the identity is the target's. The digest is left to the caller, and
// on false nothing is changed.
bool examineFile(const std::string& path, KeptIdentity& identity) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::uint64_t>(status.st_size);
    // Nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes first so that the
    // product is made in 64 bits.
    identity.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

std::string contentDigest(const std::string& path, std::uint64_t size) {
    // Never blocks: only a regular file is read, and a FIFO swapped in is refused.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat status;
    std::string bytes;
    // Asked of the open descriptor, so the file checked is the very one read, even if the path has
    // come to name another.
    bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    // Up to two spans the whole file is read; beyond that only the first and the last, which then
    // cannot overlap, so the cost stays bounded.
    if (read && size <= 2 * kDigestSpan) {
        read = readAt(fd, 0, static_cast<std::size_t>(size), bytes);
    } else if (read) {
        read = readAt(fd, 0, kDigestSpan, bytes) && readAt(fd, size - kDigestSpan, kDigestSpan, bytes);
    }
    close(fd);
    if (!read) return "";
    // The size is hashed too, low byte first: 258 adds 2, 1 and six zero bytes.
    for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>((size >> shift) & 0xff);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
    return hex;
}

FileIdentities identifyFiles(const std::vector<std::string>& worldFiles, const FileIdentities& kept) {
    FileIdentities identities;
    for (const std::string& file : worldFiles) {
        KeptIdentity identity;
        if (identities.count(file) || !examineFile(file, identity)) continue;
        auto earlier = kept.find(file);
        if (earlier != kept.end() && sameInode(earlier->second, identity))
            identity.digest = earlier->second.digest;
        else
            identity.digest = contentDigest(file, identity.size);
        // A file that could not be read gets no entry, and so cannot become the target of a rename
        // in followRenames.
        if (!identity.digest.empty()) identities[file] = identity;
    }
    return identities;
}

std::size_t followRenames(Arrangement& kept, const std::vector<std::string>& worldFiles,
                          const FileIdentities& current) {
    std::set<std::string> world(worldFiles.begin(), worldFiles.end());
    std::vector<std::string> missing;
    for (const std::string& file : namedFiles(kept)) {
        if (world.count(file)) continue;
        std::string canonical = resolved(file);
        if (world.count(canonical)) {
            rename(kept, file, canonical);
            continue;
        }
        // Without a kept identity there is nothing to compare. This test also guarantees that
        // identities.at(file) below finds its entry.
        if (kept.identities.count(file)) missing.push_back(file);
    }
    std::set<std::string> named;
    // Collected again, because the loop above may have changed the names.
    for (const std::string& file : namedFiles(kept)) named.insert(file);
    std::vector<std::string> unclaimed;
    for (const std::string& file : worldFiles)
        if (!named.count(file) && current.count(file)) unclaimed.push_back(file);

    std::size_t renamed = 0;
    // The inode first for every file, so that a content match cannot take the
    // very file another kept one was renamed to.
    for (auto matches : {sameInode, sameContent}) {
        for (std::string& file : missing) {
            if (file.empty()) continue;
            // Refers to the entry that rename erases, so it must not be used after that call.
            const KeptIdentity& was = kept.identities.at(file);
            for (std::string& candidate : unclaimed) {
                if (candidate.empty() || !matches(was, current.at(candidate))) continue;
                rename(kept, file, candidate);
                // An emptied string marks the candidate as taken and the file as settled, in this
                // pass and the next. Clearing has to follow rename, which takes both by reference.
                candidate.clear();
                file.clear();
                ++renamed;
                break;
            }
        }
    }
    return renamed;
}

FileIdentities identitiesNamed(const Arrangement& arrangement, const FileIdentities& identities) {
    FileIdentities named;
    for (const std::string& file : namedFiles(arrangement)) {
        auto found = identities.find(file);
        if (found != identities.end()) named.emplace(file, found->second);
    }
    return named;
}
