#include "assets/texture_registry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "assets/decode_pool.h"
#include "assets/detail_loader.h"
#include "assets/texture_loader.h"

namespace {

int detailSideLimit() { return std::min(kDocumentTextureSideLimit, textureSideLimit()); }

// A full-size level only where it holds more than the overview.
void setDetailSides(SharedTexture& shared) {
    if (shared.imageWidth <= 0 || shared.imageHeight <= 0) return;
    const int limit = detailSideLimit();
    const TextureSides overview =
        textureSides(shared.imageWidth, shared.imageHeight, std::min(kOverviewSideLimit, limit));
    const TextureSides full = textureSides(shared.imageWidth, shared.imageHeight, limit);
    if (std::max(full.width, full.height) <= std::max(overview.width, overview.height)) return;
    shared.detailWidth = full.width;
    shared.detailHeight = full.height;
}

}  // namespace

// Four bytes a texel, as llvmpipe and most drivers keep RGB, and a third more
// for the smaller levels.
std::size_t SharedTexture::detailBytes() const {
    return std::size_t(detailWidth) * std::size_t(detailHeight) * 4 * 4 / 3;
}

GLuint TextureRegistry::acquire(const char* path, int page) {
    FileStamp stamp;
    bool shareable = stamp.read(path);
    stamp.page = page;
    return acquireStamped(path, stamp, shareable, nullptr);
}

GLuint TextureRegistry::acquireDecoded(const char* path, DecodedOverview prepared) {
    return acquireStamped(path, prepared.stamp, prepared.shareable, &prepared);
}

GLuint TextureRegistry::acquireStamped(const char* path, const FileStamp& stamp, bool shareable,
                                       DecodedOverview* prepared) {
    if (shareable) {
        auto current = currentByPath.find(stamp.key());
        if (current != currentByPath.end()) {
            SharedTexture& shared = byName[current->second];
            if (shared.stamp.sameFileAs(stamp)) {
                ++shared.users;
                return shared.name;
            }
            // Changed on disk: its documents keep it, new ones get the file as it is now.
            shared.current = false;
            currentByPath.erase(current);
        }
    }
    SharedTexture made;
    made.stamp = stamp;
    made.users = 1;
    const MipmapChain* kept = shareable ? theTextureCache().find(stamp) : nullptr;
    if (kept) {
        made.name = kept->upload();
        made.imageWidth = kept->imageWidth;
        made.imageHeight = kept->imageHeight;
        made.pageCount = kept->pageCount;
        theTextureCache().forget(stamp.key());  // the texture holds it now
    } else if (prepared) {
        const DecodedTexture& decoded = prepared->decoded;
        if (!decoded.decoded) writeLoadReport(prepared->failureReport);
        made.name = decoded.decoded ? decoded.chain.upload() : kTextureLoadFailed;
        made.pageCount = decoded.image.pages;
        ++decodes;
        made.imageWidth = decoded.image.width;
        made.imageHeight = decoded.image.height;
    } else {
        ImageSize size;
        made.name = decodeTextureFile(path, &size, kOverviewSideLimit, JpegDecoding::Reduced, stamp.page);
        made.pageCount = size.pages;
        ++decodes;
        made.imageWidth = size.width;
        made.imageHeight = size.height;
    }
    // Failures are never shared, so each one is decoded, and reported, again;
    // a file that cannot be examined (not a regular file) is nobody's to share.
    if (made.name == kTextureLoadFailed || !shareable) return made.name;
    made.serial = ++serials;
    setDetailSides(made);
    currentByPath[stamp.key()] = made.name;
    byName[made.name] = made;
    return made.name;
}

void TextureRegistry::release(GLuint name) {
    auto found = byName.find(name);
    if (found == byName.end()) {
        glDeleteTextures(1, &name);
        return;
    }
    SharedTexture& shared = found->second;
    if (--shared.users > 0) return;
    // A budget of nothing keeps nothing, and reads nothing back.
    if (shared.current && theTextureCache().byteBudget > 0) {
        MipmapChain chain = MipmapChain::readFrom(name, 3, GL_RGB);
        chain.imageWidth = shared.imageWidth;
        chain.pageCount = shared.pageCount;
        chain.imageHeight = shared.imageHeight;
        theTextureCache().keep(shared.stamp, std::move(chain));
    }
    if (shared.current) currentByPath.erase(shared.stamp.key());
    if (shared.detail != 0) dropDetail(shared);
    glDeleteTextures(1, &name);
    byName.erase(found);
}

const SharedTexture* TextureRegistry::find(GLuint name) const {
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : &found->second;
}

GLuint TextureRegistry::drawnName(GLuint name) const {
    const SharedTexture* shared = find(name);
    return shared ? shared->drawn() : name;
}

SharedTexture* TextureRegistry::withDetailLevel(GLuint name) {
    auto found = byName.find(name);
    return found != byName.end() && found->second.hasDetailLevel() ? &found->second : nullptr;
}

void TextureRegistry::planDetail() {
    ++frames;
    std::vector<std::pair<float, SharedTexture*>> needed;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (!shared.hasDetailLevel()) continue;
        const float needFrom = shared.detail != 0 ? kDetailDownToPixels : kDetailFromPixels;
        if (shared.shownPixels >= needFrom) {
            shared.lastNeeded = frames;
            if (shared.detail == 0) needed.emplace_back(shared.shownPixels, &shared);
        }
        shared.shownPixels = 0;
    }
    // The largest on screen first; the order among equals is the serials'.
    std::sort(needed.begin(), needed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->serial < b.second->serial;
    });
    std::size_t planned = detailBytesHeld;
    std::vector<DetailJob> jobs;
    const int sideLimit = needed.empty() ? 0 : detailSideLimit();
    for (const auto& need : needed) {
        SharedTexture& shared = *need.second;
        const std::size_t bytes = shared.detailBytes();
        while (planned + bytes > detailByteBudget) {
            SharedTexture* unneeded = leastRecentlyNeededDetail();
            if (!unneeded) break;
            planned -= unneeded->detailBytes();
            dropDetail(*unneeded);
        }
        if (planned + bytes > detailByteBudget) break;
        planned += bytes;
        jobs.push_back(DetailJob{shared.serial, shared.stamp, sideLimit});
    }
    if (!jobs.empty() || loaderStarted) {
        loaderStarted = true;
        theDetailLoader().replaceQueue(std::move(jobs));
    }
}

bool TextureRegistry::uploadFinishedDetail() {
    if (!loaderStarted) return false;
    bool changed = false;
    for (DetailResult& result : theDetailLoader().takeFinished()) {
        SharedTexture* shared = bySerial(result.serial);
        if (!shared || shared->detail != 0) continue;  // its documents went, or it came twice
        if (!result.decoded || result.chain.levels.empty()) {
            shared->detailFailed = true;  // the overview stays; the file is not read again
            continue;
        }
        shared->detailWidth = result.chain.levels[0].width;
        shared->detailHeight = result.chain.levels[0].height;
        shared->detail = result.chain.upload();
        detailBytesHeld += shared->detailBytes();
        ++detailLoads;
        changed = true;
    }
    return changed;
}

bool TextureRegistry::detailPending() { return loaderStarted && !theDetailLoader().idle(); }

void TextureRegistry::dropDetail(SharedTexture& shared) {
    glDeleteTextures(1, &shared.detail);
    shared.detail = 0;
    detailBytesHeld -= shared.detailBytes();
    ++detailDrops;
}

SharedTexture* TextureRegistry::leastRecentlyNeededDetail() {
    SharedTexture* oldest = nullptr;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (shared.detail == 0 || shared.lastNeeded == frames) continue;
        if (!oldest || shared.lastNeeded < oldest->lastNeeded) oldest = &shared;
    }
    return oldest;
}

SharedTexture* TextureRegistry::bySerial(unsigned long serial) {
    for (auto& entry : byName)
        if (entry.second.serial == serial) return &entry.second;
    return nullptr;
}

namespace {

// Made on first use, freed by the program's end: never by a destructor at
// exit, whose order no one chose.
TextureRegistry* processRegistry = nullptr;

}  // namespace

TextureRegistry& theTextureRegistry() {
    if (!processRegistry) processRegistry = new TextureRegistry();
    return *processRegistry;
}

void endTextureRegistry() {
    delete processRegistry;
    processRegistry = nullptr;
}

GLuint acquireSharedTexture(const char* path) { return theTextureRegistry().acquire(path); }
GLuint acquireSharedPage(const char* path, int page) { return theTextureRegistry().acquire(path, page); }

void releaseSharedTexture(GLuint name) { theTextureRegistry().release(name); }
