/*
 * Compares arrangements by value, field by field down through the nested records; vectors match
 * only in the same order, and floats have no tolerance.
 */
#include "state/arrangement.h"

#include <algorithm>

bool KeptPose::operator==(const KeptPose& other) const {
    return x == other.x && y == other.y && z == other.z && yaw == other.yaw && pitch == other.pitch;
}

bool KeptBookmark::operator==(const KeptBookmark& other) const {
    // An empty slot's pose means nothing.
    return stored == other.stored && (!stored || pose == other.pose);
}

bool KeptDocument::operator==(const KeptDocument& other) const {
    // The colours go through std::equal because == on two arrays would compare their addresses,
    // not their channels.
    return file == other.file && x == other.x && y == other.y && z == other.z && scale == other.scale &&
           std::equal(color, color + 3, other.color) && page == other.page;
}

bool KeptIdentity::operator==(const KeptIdentity& other) const {
    // A differing `modified` alone makes two identities unequal, even when size and digest agree.
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           digest == other.digest;
}

bool KeptCollection::operator==(const KeptCollection& other) const {
    // These are indices, so the same documents listed at other places in `documents` make the
    // collections differ.
    return parent == other.parent && children == other.children && layout == other.layout;
}

bool Arrangement::operator==(const Arrangement& other) const {
    return camera == other.camera && documents == other.documents && removed == other.removed &&
           collections == other.collections && identities == other.identities && bookmarks == other.bookmarks && skyTextured == other.skyTextured &&
           groundTextured == other.groundTextured && groundLit == other.groundLit;
}
