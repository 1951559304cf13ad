// pack --show: what the stub's reader makes of a setup file (and the later
// parts of its set): trailer, checksum, header texts and files.
#pragma once

#include <string>

// A readable report; false when the file cannot be read or is not a valid
// package (the report then says why).
bool DescribePackage(const std::string& path, std::string& report);
