#pragma once
// Packed archives: opening, the table of open archives, the lookup of the
// archive that stands for a path, name search, finds and member streams.

#include "archive/ArchiveFormat.h"
#include "archive/Keystream.h"
#include "archive/Stream.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

constexpr int MAX_ARCHIVES = 4096;
constexpr size_t kArchivePathMax = 255;  // full, archive and member paths
constexpr size_t kSearchNameMax = 1023;  // one path component

struct ArchiveHeader {
    uint16_t magic, version;
    uint32_t tableSize, dataOffset, tableOffset, fileTableOffset, directoryTableOffset, codePage;
};

// One file entry as stored (fields widened; packedSize NOT_PACKED below version 2).
struct ArchiveFileEntry {
    uint32_t nameOffset, attributes;
    uint64_t creationTime, lastWriteTime;
    uint32_t dataOffset, dataSize, packedSize;
};

struct ArchiveDirectory {
    uint32_t offset;  // of this record in the directory table
    uint32_t parentOffset, entryCount, firstEntryOffset;
};

struct SearchName {
    uint8_t name[kSearchNameMax + 5];
    uint16_t parity;
    uint16_t wordCount;
};

struct C_Archive {
    ArchiveHeader header{};
    int codePageType = 0;
    StreamHandle diskStream = 0;
    std::unique_ptr<uint8_t[]> tableBlock;
    uint32_t fileTable = 0, directoryTable = 0;  // offsets into tableBlock
    uint32_t currentDirectory = 0;               // offset in the directory table
    std::string path;                            // as the lookup named it
    std::string hostPath;                        // the file it was found as; members open it again
    uint64_t fileSize = 0;
    ArchiveKey key{};
    bool open = false;

    // Checked views into the table block; false when a record lies outside it.
    bool Directory(uint32_t offset, ArchiveDirectory* out) const;
    bool Entry(const ArchiveDirectory& dir, uint32_t i, ArchiveFileEntry* out) const;
    // The name record of an entry: its upper and list names, each terminated.
    bool Name(const ArchiveFileEntry& e, const uint8_t** record) const;
};

int OpenArchiveFile(C_Archive* archive, const char* path, const char* keyString);
void CloseArchive(C_Archive* archive);

// Table of open archives; every call but the lock's runs under ArchiveLock().
std::mutex& ArchiveLock();
int AcquireArchive(int hint, const char* archivePath);
void ReleaseArchive(int index);  // one reference back, never below 0
void ReleaseIdleArchives();
C_Archive* ArchiveAt(int index);
int ArchiveRefCount(int index);
int ArchiveCount();

// The archive that stands for a path, with one reference taken, and the
// member's path inside it.
struct ArchiveMatch {
    int index;
    std::string memberPath;
};
// Empty when no archive stands for the path (also when every archive path on
// it would pass kArchivePathMax).
std::optional<ArchiveMatch> FindArchiveForPath(const char* path);
// False when the current folder cannot be named.
bool MakeUpperFullPath(std::string* out, const char* path);

int MakeSearchName(const char* component, SearchName* out, const C_Archive& archive, size_t* consumed);
bool SameName(const SearchName& a, const uint8_t* record);
int EnterArchiveSubdir(C_Archive* archive, const SearchName& name);
int ChangeArchiveDir(C_Archive* archive, const char* path, int restoreOnFailure, SearchName* out);
bool FindArchiveFile(const char* memberPath, C_Archive* archive, ArchiveFileEntry* out);

// Finds inside an archive.
struct ArchiveFind;
ArchiveFind* FindFirstInArchive(C_Archive* archive, const char* pattern, FileInfo* info);
int FindNextInArchive(ArchiveFind* find, FileInfo* info);
void CloseArchiveFind(ArchiveFind* find);
int MatchWildcard(const char* name, const char* pattern, int codePageType);

// Member streams.
struct ArchiveMember {
    C_Archive* archive = nullptr;
    ArchiveFileEntry entry{};
    std::unique_ptr<uint8_t[]> unpacked;
    StreamHandle diskStream = 0;
    uint64_t base = 0;  // file offset of the stored bytes
    int32_t position = 0;
    int32_t atEnd = 0;
};
int OpenArchiveMember(ArchiveMember* member, C_Archive* archive, const char* memberPath);
size_t ReadArchiveMember(ArchiveMember* member, void* buffer, size_t byteCount);
int SeekArchiveMember(ArchiveMember* member, int32_t offset, int origin);
int32_t TellArchiveMember(const ArchiveMember* member);
int ArchiveMemberEof(const ArchiveMember* member);
int CloseArchiveMember(ArchiveMember* member);
int FinishArchiveMemberRead(ArchiveMember* member);
