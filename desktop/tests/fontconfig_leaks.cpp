// Linked into the test programs that draw figures with the built-in fonts. The figure
// font database is built once and kept for the life of the process by design; the leak
// checker sees fontconfig's hold on it as lost at exit, which is no leak of ours. One
// definition per program: the test files of a folder share a program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
