#pragma once
// Settings of the asset archives, made once before the kit starts.

int SetUseArchives(int flag);
int SetArchiveExtension(const char* extension);
int SetArchiveKey(const char* key);
