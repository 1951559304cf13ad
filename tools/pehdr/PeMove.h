// Moving a PE file's header to offset 256, so that the DOS-header bytes
// 248..255 are free for the package end that the package builder writes and
// "PE" at 256 marks the file as a stub executable. GNU ld puts the header at
// 128; the header area (up to SizeOfHeaders) has room for the move.
#pragma once

#include <string>

// Moves the header (signature, file header, optional header, section table)
// from e_lfanew to 256, zeroes the bytes between 128 and 256 that the move
// freed, sets e_lfanew to 256 and, when the image carries a PE checksum,
// recomputes it. A header already at 256 is left as it is. False with the
// reason when the file is not a PE image or the moved header would not fit
// before SizeOfHeaders or the first section's data.
bool MovePeHeaderTo256(std::string& image, std::string& error);

// The PE image checksum (the algorithm of the loader's image check).
unsigned PeChecksum(const std::string& image, size_t checksumOffset);
