#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The program file carries a CRC-32 of its own bytes. In a Windows executable ("MZ" first) the value sits at offset
// 78 in the DOS stub and covers the bytes from offset 82 up to, not including, the last byte. Elsewhere (ELF) that
// spot holds program headers, so the value sits in the four bytes in front of the pack's trailer and covers every
// byte before it.
struct IntegrityLayout {
  std::uint64_t valueOffset;
  std::uint64_t begin, end;  // the bytes the CRC covers
};

// Where the value of a file with these first bytes and this size sits; nothing when the file is too short for it.
std::optional<IntegrityLayout> integrityLayout(bool dosExecutable, std::uint64_t fileSize);

// Builds the CRC table (which logs its two-part message), reads the file and compares. Logs
// "<path> verified. now continuing execution." on success and one warning line on a mismatch; a file that cannot be
// opened ends the check without a message. True when the file verified.
bool checkIntegrity(const std::string& path);

// Writes the value that makes the file verify. False (with a message) when the file cannot be read or written.
bool stampIntegrity(const std::string& path);
