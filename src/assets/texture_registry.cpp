#include "assets/texture_registry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "assets/decode_pool.h"
#include "assets/full_texture_loader.h"
#include "assets/overview_source.h"
#include "assets/texture_loader.h"

namespace {

int fullTextureSideLimit() { return std::min(kDocumentTextureSideLimit, textureSideLimit()); }
int overviewSideLimit() { return std::min(kOverviewSideLimit, textureSideLimit()); }

// A full texture only where it holds more than the overview.
void setFullTextureSides(SharedTexture& shared) {
    if (shared.imageWidth <= 0 || shared.imageHeight <= 0) return;
    const int limit = fullTextureSideLimit();
    const TextureSides overview =
        textureSides(shared.imageWidth, shared.imageHeight, std::min(kOverviewSideLimit, limit));
    const TextureSides full = textureSides(shared.imageWidth, shared.imageHeight, limit);
    if (std::max(full.width, full.height) <= std::max(overview.width, overview.height)) return;
    shared.fullTextureWidth = full.width;
    shared.fullTextureHeight = full.height;
}

}  // namespace

// Four bytes a texel, as llvmpipe and most drivers keep RGB, and a third more
// for the smaller levels.
std::size_t SharedTexture::fullTextureBytes() const {
    return std::size_t(fullTextureWidth) * std::size_t(fullTextureHeight) * 4 * 4 / 3;
}

std::size_t SharedTexture::overviewBytes() const {
    return std::size_t(overviewWidth) * std::size_t(overviewHeight) * 4 * 4 / 3;
}

namespace {

// The chain's levels from the first no longer than the far level's side.
MipmapChain farLevelsOf(const MipmapChain& chain) {
    MipmapChain far;
    far.components = chain.components;
    far.format = chain.format;
    far.imageWidth = chain.imageWidth;
    far.imageHeight = chain.imageHeight;
    auto first = std::find_if(chain.levels.begin(), chain.levels.end(), [](const MipmapLevel& level) {
        return std::max(level.width, level.height) <= kFarSideLimit;
    });
    far.levels.assign(first, chain.levels.end());
    return far;
}

}  // namespace

// Only an image with more to show than its overview has a far level: the
// run folder's images, pages' and cards' own overviews, stay whole, drawn as
// they always were.
void TextureRegistry::holdLevels(SharedTexture& made, const MipmapChain& chain, bool holdOverview) {
    made.overviewWidth = chain.levels.empty() ? 0 : chain.levels[0].width;
    made.overviewHeight = chain.levels.empty() ? 0 : chain.levels[0].height;
    const bool farLevel = made.canHaveFullTexture() && std::max(made.overviewWidth, made.overviewHeight) > kFarSideLimit;
    if (!farLevel) {
        made.overviewName = made.sharedName = chain.upload();
        return;
    }
    made.farName = made.sharedName = farLevelsOf(chain).upload();
    if (holdOverview && counted.overviewBytesHeld + made.overviewBytes() <= overviewByteBudget) {
        made.overviewName = chain.upload();
        counted.overviewBytesHeld += made.overviewBytes();
    }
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
                return shared.sharedName;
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
    // Failures are never shared, so each one is decoded, and reported, again;
    // a file that cannot be examined (not a regular file) is nobody's to share.
    // Decoded ahead by the loading pass's pool: its report is written here, in file order.
    if (prepared && !prepared->overview.decoded) writeLoadReport(prepared->failureReport);
    if (!shareable) {
        const Overview overview =
            prepared ? std::move(prepared->overview) : makeOverview(stamp, path, overviewSideLimit(), false, false);
        ++counted.decodes;
        return overview.decoded ? overview.chain.upload() : kTextureLoadFailed;
    }
    Overview overview;
    if (kept) {
        overview.decoded = true;
        overview.chain = *kept;
        overview.image = ImageSize{kept->imageWidth, kept->imageHeight, kept->pageCount};
        theTextureCache().forget(stamp.key());  // the texture holds it now
    } else {
        // Made by the pool's worker as makeOverview makes it here, its thumbnail written there.
        overview = prepared ? std::move(prepared->overview) : makeOverview(stamp, path, overviewSideLimit(), true, true);
        if (overview.from == OverviewFrom::Decode)
            ++counted.decodes;
        else
            ++counted.thumbnailReads;
        if (!overview.decoded) return kTextureLoadFailed;
        if (overview.thumbnailDue) writeThumbnailBeside(pendingThumbnailOf(stamp, overview));
    }
    made.imageWidth = overview.image.width;
    made.imageHeight = overview.image.height;
    made.pageCount = overview.image.pages;
    made.serial = ++serials;
    setFullTextureSides(made);
    // A 256 thumbnail upscaled serves far off only; its overview is decoded when it is wanted.
    holdLevels(made, overview.chain, overview.from != OverviewFrom::LargeThumbnail);
    currentByPath[stamp.key()] = made.sharedName;
    byName[made.sharedName] = made;
    return made.sharedName;
}

// Written by the worker while the GL thread reads the next file.
void TextureRegistry::writeThumbnailBeside(PendingThumbnail&& pending) {
    if (theFullTextureLoader().queueThumbnail(std::move(pending))) {
        loaderStarted = true;
        return;
    }
    writeOverviewThumbnail(pending);  // not taken, so still whole
}

void TextureRegistry::release(GLuint name) {
    auto found = byName.find(name);
    if (found == byName.end()) {
        glDeleteTextures(1, &name);
        return;
    }
    SharedTexture& shared = found->second;
    if (--shared.users > 0) return;
    // A budget of nothing keeps nothing, and reads nothing back; an overview
    // not held is read again from its thumbnail or file.
    if (shared.current && shared.overviewName != 0 && theTextureCache().byteBudget > 0) {
        MipmapChain chain = MipmapChain::readFrom(shared.overviewName, 3, GL_RGB);
        chain.imageWidth = shared.imageWidth;
        chain.pageCount = shared.pageCount;
        chain.imageHeight = shared.imageHeight;
        theTextureCache().keep(shared.stamp, std::move(chain));
    }
    if (shared.current) currentByPath.erase(shared.stamp.key());
    if (shared.fullTextureName != 0) dropFullTexture(shared);
    if (shared.farName != 0 && shared.overviewName != 0) dropOverview(shared);
    glDeleteTextures(1, &name);
    byName.erase(found);
}

const SharedTexture* TextureRegistry::find(GLuint name) const {
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : &found->second;
}

// The answer changes as full-size textures come and go, so it should be asked for at each draw,
// not stored.
GLuint TextureRegistry::drawnName(GLuint name) const {
    const SharedTexture* shared = find(name);
    return shared ? shared->drawn() : name;
}

bool TextureRegistry::measuresShownSize(GLuint name) const {
    const SharedTexture* shared = find(name);
    return shared && (shared->canHaveFullTexture() || shared->farName != 0);
}

void TextureRegistry::noteShownSize(GLuint name, float pixels) {
    auto found = byName.find(name);
    if (found == byName.end()) return;
    SharedTexture& shared = found->second;
    shared.shownPixels = std::max(shared.shownPixels, pixels);
}

void TextureRegistry::forgetShownSizes() {
    for (auto& entry : byName) entry.second.shownPixels = 0;
}

std::size_t TextureRegistry::heldFullTextureCount() const {
    std::size_t held = 0;
    for (const auto& entry : byName) held += entry.second.fullTextureName != 0;
    return held;
}

std::size_t TextureRegistry::heldOverviewCount() const {
    std::size_t held = 0;
    for (const auto& entry : byName) held += entry.second.farName != 0 && entry.second.overviewName != 0;
    return held;
}

// Overviews wanted, largest on screen first, within their budget; those
// whose documents stand small again go at once, since the far level draws
// them as they were.
void TextureRegistry::planOverviews(std::vector<LevelJob>& jobs) {
    std::vector<std::pair<float, SharedTexture*>> needed;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (shared.farName == 0) continue;
        const float needFrom = shared.overviewName != 0 ? kOverviewDownToPixels : kOverviewFromPixels;
        if (shared.shownPixels < needFrom) {
            if (shared.overviewName != 0) dropOverview(shared);
        } else if (shared.overviewName == 0 && !shared.overviewFailed) {
            needed.emplace_back(shared.shownPixels, &shared);
        }
    }
    std::sort(needed.begin(), needed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->serial < b.second->serial;
    });
    std::size_t planned = counted.overviewBytesHeld;
    for (const auto& need : needed) {
        planned += need.second->overviewBytes();
        if (planned > overviewByteBudget) break;
        jobs.push_back(LevelJob{need.second->serial, TextureLevel::Overview, need.second->stamp, overviewSideLimit()});
    }
}

void TextureRegistry::planLevels() {
    ++counted.frames;
    std::vector<LevelJob> jobs;
    planOverviews(jobs);
    std::vector<std::pair<float, SharedTexture*>> needed;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (!shared.canHaveFullTexture()) {
            shared.shownPixels = 0;
            continue;
        }
        const float needFrom = shared.fullTextureName != 0 ? kFullTextureDownToPixels : kFullTextureFromPixels;
        if (shared.shownPixels >= needFrom) {
            shared.lastNeeded = counted.frames;
            if (shared.fullTextureName == 0) needed.emplace_back(shared.shownPixels, &shared);
        }
        shared.shownPixels = 0;
    }
    // The largest on screen first; the order among equals is the serials'.
    std::sort(needed.begin(), needed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->serial < b.second->serial;
    });
    std::size_t planned = counted.fullTextureBytesHeld;
    const int sideLimit = needed.empty() ? 0 : fullTextureSideLimit();
    for (const auto& need : needed) {
        SharedTexture& shared = *need.second;
        const std::size_t bytes = shared.fullTextureBytes();
        while (planned + bytes > fullTextureBudget) {
            SharedTexture* unneeded = leastRecentlyNeededFullTexture();
            if (!unneeded) break;
            planned -= unneeded->fullTextureBytes();
            dropFullTexture(*unneeded);
        }
        if (planned + bytes > fullTextureBudget) break;
        planned += bytes;
        jobs.push_back(LevelJob{shared.serial, TextureLevel::Full, shared.stamp, sideLimit});
    }
    if (!jobs.empty() || loaderStarted) {
        loaderStarted = true;
        theFullTextureLoader().replaceQueue(std::move(jobs));
    }
}

bool TextureRegistry::uploadFinishedLevels() {
    if (!loaderStarted) return false;
    bool changed = false;
    for (LevelResult& result : theFullTextureLoader().takeFinished()) {
        SharedTexture* shared = bySerial(result.serial);
        if (shared && result.level == TextureLevel::Overview) {
            changed = uploadOverview(*shared, result) || changed;
            continue;
        }
        if (!shared || shared->fullTextureName != 0) continue;  // its documents went, or it came twice
        if (!result.decoded || result.chain.levels.empty()) {
            shared->fullTextureFailed = true;  // the overview stays; the file is not read again
            continue;
        }
        shared->fullTextureWidth = result.chain.levels[0].width;
        shared->fullTextureHeight = result.chain.levels[0].height;
        shared->fullTextureName = result.chain.upload();
        counted.fullTextureBytesHeld += shared->fullTextureBytes();
        ++counted.fullTextureLoads;
        changed = true;
    }
    return changed;
}

bool TextureRegistry::levelsPending() { return loaderStarted && !theFullTextureLoader().idle(); }

// One that came after its documents stood small again goes at the next plan.
bool TextureRegistry::uploadOverview(SharedTexture& shared, const LevelResult& result) {
    if (shared.farName == 0 || shared.overviewName != 0) return false;
    if (!result.decoded || result.chain.levels.empty()) {
        shared.overviewFailed = true;  // the far level stays; the file is not read again
        return false;
    }
    shared.overviewWidth = result.chain.levels[0].width;
    shared.overviewHeight = result.chain.levels[0].height;
    shared.overviewName = result.chain.upload();
    counted.overviewBytesHeld += shared.overviewBytes();
    ++counted.overviewLoads;
    return true;
}

void TextureRegistry::dropOverview(SharedTexture& shared) {
    glDeleteTextures(1, &shared.overviewName);
    shared.overviewName = 0;
    counted.overviewBytesHeld -= shared.overviewBytes();
    ++counted.overviewDrops;
}

void TextureRegistry::dropFullTexture(SharedTexture& shared) {
    glDeleteTextures(1, &shared.fullTextureName);
    shared.fullTextureName = 0;
    counted.fullTextureBytesHeld -= shared.fullTextureBytes();
    ++counted.fullTextureDrops;
}

SharedTexture* TextureRegistry::leastRecentlyNeededFullTexture() {
    SharedTexture* oldest = nullptr;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (shared.fullTextureName == 0 || shared.lastNeeded == counted.frames) continue;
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
