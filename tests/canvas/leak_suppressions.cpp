// Fontconfig patterns that Pango keeps in its process-wide font caches are allocated on Pango's
// fontconfig thread and held where the leak checker does not look; they are not ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
