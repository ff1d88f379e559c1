// The camera flight and the ten bookmarks of the scene.
#include <cmath>

#include "camera/camera.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

const float kMaxFlightSpeed = 10;
const float kSnapDistance = 0.15f;
const float kSnapAngle = 0.001f;
const float kFramedHeight = 0.8f;  // of the view's height a framed page fills
const float kFramedWidth = 0.9f;   // of its width, at most
const float kFrontYaw = -90;       // looking along -z, at the side that faces a gallery's start camera
const float kDefaultFieldOfView = 45;

// The yaw that looks the same way as `yaw` and lies nearest `from`, so the
// flight turns the short way round.
float nearestTurn(float yaw, float from) {
    while (yaw - from > 180) yaw -= 360;
    while (yaw - from < -180) yaw += 360;
    return yaw;
}

// Covers a fixed share of what is left: from 0 to 100 at speed 5 the steps give 50, 75, 87.5.
// Below speed 10 the gap only shrinks, so stepFlight() has to snap to end a flight.
float approach(float value, float target, float speed) { return value + (target - value) * speed / 10; }

}  // namespace

void Scene::storeBookmark(unsigned slot) {
    if (slot >= kBookmarkCount) return;
    Bookmark& bookmark = bookmarks[slot];
    bookmark.x = camera->x;
    bookmark.y = camera->y;
    bookmark.z = camera->z;
    bookmark.yaw = camera->yaw;
    bookmark.pitch = camera->pitch;
    bookmark.valid = true;
    ++changeCount;
}

void Scene::recallBookmark(unsigned slot, float speed) {
    if (speed < 0) return;
    if (speed > kMaxFlightSpeed) return;
    if (slot >= kBookmarkCount) return;
    // A speed near zero would leave the flight active with the camera hardly moving.
    if (speed <= 0.0001f) return;
    const Bookmark& bookmark = bookmarks[slot];
    // Every refusal comes before the first write, so a flight already under way keeps its target
    // and speed.
    if (!bookmark.valid) return;
    flightSpeed = speed;
    flightTargetX = bookmark.x;
    flightTargetY = bookmark.y;
    flightTargetZ = bookmark.z;
    flightTargetYaw = bookmark.yaw;
    flightTargetPitch = bookmark.pitch;
    flightActive = true;
}

// Ends level, at the object's height, 4 scales in front of it on its -z side,
// looking along +z.
void Scene::flyToObject(const WorldObject& object, float speed) {
    if (speed < 0 || speed > kMaxFlightSpeed) return;
    flightSpeed = speed;
    flightTargetX = object.x;
    flightTargetY = object.y;
    // An object at z = 100 with scale 10 gives a target z of 60.
    flightTargetZ = object.z - 4 * object.scale;
    flightTargetYaw = 90;
    flightTargetPitch = 0;
    flightActive = true;
}

void Scene::flyToFrame(const WorldObject& object, double aspect, float speed) {
    if (speed < 0 || speed > kMaxFlightSpeed) return;
    if (!(aspect > 0)) aspect = 4.0 / 3;
    float fieldOfView = camera->fieldOfView > 0 ? camera->fieldOfView : kDefaultFieldOfView;
    float halfTan = std::tan(fieldOfView * 3.14159265f / 360);
    float height = object.scale * object.shapeHeight, width = object.scale * object.shapeWidth;
    float distance = std::fmax(height / (2 * halfTan * kFramedHeight),
                               width / (2 * halfTan * static_cast<float>(aspect) * kFramedWidth));
    flightSpeed = speed;
    flightTargetX = object.x;
    flightTargetY = object.y;
    flightTargetZ = object.z + distance;
    flightTargetYaw = nearestTurn(kFrontYaw, camera->yaw);
    flightTargetPitch = 0;
    flightActive = true;
}

// Angles are approached as plain numbers, without wrapping.
void Scene::stepFlight() {
    float dx = camera->x - flightTargetX;
    float dy = camera->y - flightTargetY;
    float dz = camera->z - flightTargetZ;
    float distance = std::sqrt(dy * dy + dx * dx + dz * dz);
    // Position and both angles must be close together, or the flight goes on. With the angles
    // matched, a distance of 1 at speed 5 shrinks to 0.5, 0.25 and 0.125, and the fourth call
    // snaps.
    if (distance < kSnapDistance && std::fabs(flightTargetYaw - camera->yaw) < kSnapAngle &&
        std::fabs(flightTargetPitch - camera->pitch) < kSnapAngle) {
        camera->x = flightTargetX;
        camera->y = flightTargetY;
        camera->z = flightTargetZ;
        camera->yaw = flightTargetYaw;
        camera->pitch = flightTargetPitch;
        flightActive = false;
        return;
    }
    camera->x = approach(camera->x, flightTargetX, flightSpeed);
    camera->y = approach(camera->y, flightTargetY, flightSpeed);
    camera->z = approach(camera->z, flightTargetZ, flightSpeed);
    // From yaw 350 to 10 at speed 5 the first step lands on 180: the turn goes the long way round.
    camera->yaw = approach(camera->yaw, flightTargetYaw, flightSpeed);
    camera->pitch = approach(camera->pitch, flightTargetPitch, flightSpeed);
}

std::optional<ViewPose> Scene::flightDestination() const {
    if (!flightActive) return std::nullopt;
    return ViewPose{flightTargetX, flightTargetY, flightTargetZ, flightTargetYaw, flightTargetPitch};
}

void Scene::endFlight() { flightActive = false; }
