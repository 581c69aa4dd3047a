#pragma once
// OpenSSL keeps a per-thread error queue behind a thread-specific key; the engine thread lives
// until the process ends, and LeakSanitizer does not see through that key. Include once per
// test binary.

extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }
