// Finding a kept file again after it was renamed or moved: the identity the
// state file records for each file (device, inode, size, a digest of its
// ends), and the matching of kept files that have gone to files of the world
// that were not kept before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/arrangement.h"

// The bytes hashed from each end of a file.
constexpr std::uint64_t kDigestSpan = 64 * 1024;

// Device, inode, size and modification time of a regular file; false when it
// cannot be examined or is not a regular file. The digest is left as it was.
bool examineFile(const std::string& path, KeptIdentity& identity);

// FNV-1a 64 over the first and last kDigestSpan bytes (the whole file when it
// is smaller) and the size; empty when the file cannot be read whole there.
std::string contentDigest(const std::string& path, std::uint64_t size);

// The identities of the world's files. A file whose device, inode, size and
// modification time are as `kept` has them keeps the digest taken then; only
// new and changed files are read.
FileIdentities identifyFiles(const std::vector<std::string>& worldFiles, const FileIdentities& kept);

// Renames, in `kept`, each file that is no longer among `worldFiles` to the
// world's file it now is: first the same spelling resolved (a file kept
// under another spelling of its folder, not counted), then among the world's
// files that `kept` does not name, the same device, inode, size and time of
// the last change, else the same size and digest; each in order, the first free match taken. Documents,
// deletions and identities follow the new name. The number renamed.
std::size_t followRenames(Arrangement& kept, const std::vector<std::string>& worldFiles,
                          const FileIdentities& current);

// The entries of `identities` for the files `arrangement` names.
FileIdentities identitiesNamed(const Arrangement& arrangement, const FileIdentities& identities);
