// The factory presets' magnitude responses on one sheet, and its PNG copy.
#pragma once

#include <string>

#include "tools/render/pending_file.h"
#include "tools/render/plugin.h"

// The sheet as SVG: one small plot per factory preset, measured through the
// plugin at this rate with the preset's values sent as a host sends them.
std::string factoryPresetSheet(const Plugin& plugin, double rate, int block);

// rsvg-convert on the PATH, or "" when there is none.
std::string findRsvgConvert();

// Renders the SVG at svgPath into png with rsvg-convert; throws Failure(exitOutput).
void renderPng(const std::string& rsvgConvert, const std::string& svgPath, PendingFile& png);
