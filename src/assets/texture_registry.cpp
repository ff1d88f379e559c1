#include "assets/texture_registry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "assets/decode_pool.h"
#include "assets/detail_loader.h"
#include "assets/overview_source.h"
#include "assets/texture_loader.h"

namespace {

int detailSideLimit() { return std::min(kDocumentTextureSideLimit, textureSideLimit()); }
int overviewSideLimit() { return std::min(kOverviewSideLimit, textureSideLimit()); }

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
    const bool farLevel = made.hasDetailLevel() && std::max(made.overviewWidth, made.overviewHeight) > kFarSideLimit;
    if (!farLevel) {
        made.overview = made.name = chain.upload();
        return;
    }
    made.far = made.name = farLevelsOf(chain).upload();
    if (holdOverview && overviewBytesHeld + made.overviewBytes() <= overviewByteBudget) {
        made.overview = chain.upload();
        overviewBytesHeld += made.overviewBytes();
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
    // Failures are never shared, so each one is decoded, and reported, again;
    // a file that cannot be examined (not a regular file) is nobody's to share.
    // Decoded ahead by the loading pass's pool: its report is written here, in file order.
    if (prepared && !prepared->overview.decoded) writeLoadReport(prepared->failureReport);
    if (!shareable) {
        const Overview overview =
            prepared ? std::move(prepared->overview) : makeOverview(stamp, path, overviewSideLimit(), false, false);
        ++decodes;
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
            ++decodes;
        else
            ++thumbnailReads;
        if (!overview.decoded) return kTextureLoadFailed;
        if (overview.thumbnailDue) writeThumbnailBeside(pendingThumbnailOf(stamp, overview));
    }
    made.imageWidth = overview.image.width;
    made.imageHeight = overview.image.height;
    made.pageCount = overview.image.pages;
    made.serial = ++serials;
    setDetailSides(made);
    // A 256 thumbnail upscaled serves far off only; its overview is decoded when it is wanted.
    holdLevels(made, overview.chain, overview.from != OverviewFrom::LargeThumbnail);
    currentByPath[stamp.key()] = made.name;
    byName[made.name] = made;
    return made.name;
}

// Written by the worker while the GL thread reads the next file.
void TextureRegistry::writeThumbnailBeside(PendingThumbnail&& pending) {
    if (theDetailLoader().queueThumbnail(std::move(pending))) {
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
    if (shared.current && shared.overview != 0 && theTextureCache().byteBudget > 0) {
        MipmapChain chain = MipmapChain::readFrom(shared.overview, 3, GL_RGB);
        chain.imageWidth = shared.imageWidth;
        chain.pageCount = shared.pageCount;
        chain.imageHeight = shared.imageHeight;
        theTextureCache().keep(shared.stamp, std::move(chain));
    }
    if (shared.current) currentByPath.erase(shared.stamp.key());
    if (shared.detail != 0) dropDetail(shared);
    if (shared.far != 0 && shared.overview != 0) dropOverview(shared);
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
    if (found == byName.end()) return nullptr;
    return found->second.hasDetailLevel() || found->second.far != 0 ? &found->second : nullptr;
}

// Overviews wanted, largest on screen first, within their budget; those
// whose documents stand small again go at once, since the far level draws
// them as they were.
void TextureRegistry::planOverviews(std::vector<DetailJob>& jobs) {
    std::vector<std::pair<float, SharedTexture*>> needed;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (shared.far == 0) continue;
        const float needFrom = shared.overview != 0 ? kOverviewDownToPixels : kOverviewFromPixels;
        if (shared.shownPixels < needFrom) {
            if (shared.overview != 0) dropOverview(shared);
        } else if (shared.overview == 0 && !shared.overviewFailed) {
            needed.emplace_back(shared.shownPixels, &shared);
        }
    }
    std::sort(needed.begin(), needed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->serial < b.second->serial;
    });
    std::size_t planned = overviewBytesHeld;
    for (const auto& need : needed) {
        planned += need.second->overviewBytes();
        if (planned > overviewByteBudget) break;
        jobs.push_back(DetailJob{need.second->serial, DetailLevel::Overview, need.second->stamp, overviewSideLimit()});
    }
}

void TextureRegistry::planDetail() {
    ++frames;
    std::vector<DetailJob> jobs;
    planOverviews(jobs);
    std::vector<std::pair<float, SharedTexture*>> needed;
    for (auto& entry : byName) {
        SharedTexture& shared = entry.second;
        if (!shared.hasDetailLevel()) {
            shared.shownPixels = 0;
            continue;
        }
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
        jobs.push_back(DetailJob{shared.serial, DetailLevel::Full, shared.stamp, sideLimit});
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
        if (shared && result.level == DetailLevel::Overview) {
            changed = uploadOverview(*shared, result) || changed;
            continue;
        }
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

// One that came after its documents stood small again goes at the next plan.
bool TextureRegistry::uploadOverview(SharedTexture& shared, const DetailResult& result) {
    if (shared.far == 0 || shared.overview != 0) return false;
    if (!result.decoded || result.chain.levels.empty()) {
        shared.overviewFailed = true;  // the far level stays; the file is not read again
        return false;
    }
    shared.overviewWidth = result.chain.levels[0].width;
    shared.overviewHeight = result.chain.levels[0].height;
    shared.overview = result.chain.upload();
    overviewBytesHeld += shared.overviewBytes();
    ++overviewLoads;
    return true;
}

void TextureRegistry::dropOverview(SharedTexture& shared) {
    glDeleteTextures(1, &shared.overview);
    shared.overview = 0;
    overviewBytesHeld -= shared.overviewBytes();
    ++overviewDrops;
}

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
