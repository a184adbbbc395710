/* Two small libraries for a library whose own import cannot be found: built with
 * TOVIRA_IMPORTED_LIBRARY, the library that is imported; without it, the library that imports it.
 * A test puts only the importing one into a shop's folder, under a printer library's name. */
#ifdef _WIN32
#define TOVIRA_FIXTURE_EXPORT __declspec(dllexport)
#else
#define TOVIRA_FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef TOVIRA_IMPORTED_LIBRARY
TOVIRA_FIXTURE_EXPORT int ImportedEntry(void) { return 1; }
#else
int ImportedEntry(void);
TOVIRA_FIXTURE_EXPORT int CallImportedEntry(void) { return ImportedEntry(); }
#endif
