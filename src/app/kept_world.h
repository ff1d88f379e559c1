// KeptWorld: the arrangement of a world opened from files, kept between runs.
// Opens the state file of the set of paths, restores it once the files'
// documents are loaded, and writes it a few seconds after a change and on
// leaving. The seed's world has none.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "state/arrangement.h"
#include "state/arrangement_keeper.h"
#include "state/state_file.h"
#include "state/state_writer.h"

struct Camera;
struct InteractionController;
struct Scene;

struct KeptWorld {
    std::string statePath;  // empty when no state folder can be known
    bool fresh = false;     // start from the default places, without reading the file
    StateLock lock;
    ArrangementKeeper keeper;
    StateWriter writer;     // serialises and writes off the GUI thread
    bool begun = false;     // restored (or started fresh) and being kept
    bool failureShown = false;  // a failed write shows until a write succeeds
    std::vector<std::string> notices;      // said when the world is restored, on standard error whole
    std::vector<std::string> noticeLines;  // the same as the message line shows them
    FileCounts begunWith;  // each file's documents as restored; those removed before are the keeper's
    FileIdentities identities;  // of the files the world opened with, and the kept ones still named
    FileIdentities removedIdentities;  // of the files deleted in earlier runs, written with every arrangement

    // `namingPaths`: the paths given, canonical, which name the file;
    // `spelledPaths`: the same as spelled, which named it in earlier versions.
    void open(const std::vector<std::string>& namingPaths, const std::vector<std::string>& spelledPaths,
              bool startFresh);
    // Right after the loading pass has made one document per file; then the
    // given folders' folders become collections.
    void restore(Scene& scene, Camera& camera, InteractionController& controller,
                 const std::vector<SubFolder>& subFolders = {});
    // From the timer: a look at the world when one is due. True when it
    // changed a message line.
    bool keep(Scene& scene, const Camera& camera, long long nowMs);
    // Writes what has not been written yet and waits for it. False when the
    // file does not hold the world for a failed write (said on standard error).
    bool saveNow(Scene& scene, const Camera& camera);
    void tell(Scene& scene, int line, const std::string& text);
    // Said as `text` on standard error, as `line` (or `text`) on the message line.
    void notice(const std::string& text, const std::string& line = "");
    // The world as it is to be kept, with the identities of the files it names.
    Arrangement capture(const Scene& scene, const Camera& camera) const;
};

// The keeper's clock: milliseconds since the program began, 64 bits wide, so
// that a world left running for weeks is still written.
long long keeperClockMs();

// `text` fitted to `room` bytes by leaving out its middle ("..."), never
// inside a UTF-8 character: a long path keeps its start and its own name.
// Not text's shortenMiddle: each end here gets half the bytes (the end of a
// set-aside file's name is the time it was set aside), there each end half
// the characters and the extension whole, in pixels and with "…", which the
// bitmap font lacks.
std::string shortenedInMiddle(const std::string& text, std::size_t room);
