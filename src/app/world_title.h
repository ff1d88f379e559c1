// The title of the world's window: the seed's world is "Orrelan World"; a
// world of files is named after what it was opened on.
#pragma once

#include <string>

#include "app/command_line.h"

extern const char* const kProgramTitle;  // "Orrelan World"

// "NAME — Orrelan World": NAME the one given folder's or file's name, or
// "N files" when several paths were given.
std::string worldTitle(const CommandLine& commandLine);
