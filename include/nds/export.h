#pragma once

/* What marks the library's interface, NDS_API. C as well as C++.

   ELF: the library is built with hidden visibility; only what is marked is
   part of the shared library's interface. The same mark is harmless in the
   static archive and in the programs that include these headers.

   PE has no visibility, and a mark must say which side of the DLL it is on:
   nds.dll exports what it compiles as dllexport (NDS_BUILDING_DLL, set for
   the DLL's own objects only); a program that uses the DLL imports those
   names, calling through the import table with no thunk in between; and the
   static archive and the programs that link it (NDS_STATIC, which the
   archive's CMake target hands on) mark nothing, or a program that linked
   the archive into its own DLL would export the library's names from it. */
#if defined(_WIN32) && defined(NDS_BUILDING_DLL)
#define NDS_API __declspec(dllexport)
#elif defined(_WIN32) && defined(NDS_STATIC)
#define NDS_API
#elif defined(_WIN32)
#define NDS_API __declspec(dllimport)
#else
#define NDS_API __attribute__((visibility("default")))
#endif
