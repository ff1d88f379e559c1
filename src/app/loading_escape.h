// Escape during a long start-up: the loading pass draws and presents its
// progress itself, with no GLUT event handling until it returns, so between
// files it looks into the window's queue for an Escape press.
#pragma once

// Ends the program, as Escape always does, when an Escape press (without
// Ctrl) waits in the queue, or as a signal does when one has come. Only such
// presses are taken from the queue; every other event stays for GLUT.
void quitOnEscapeWhileLoading();
