// Whether a memory checker watches the library's own blocks: AddressSanitizer
// (ZR_ASAN) or, when built for it, valgrind's memcheck; ZR_POOL_CHECKED when
// either does, with the interface of each included.
#ifndef ZR_MEMORY_CHECKERS_H
#define ZR_MEMORY_CHECKERS_H

#if defined(__SANITIZE_ADDRESS__)
#define ZR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_ASAN 1
#endif
#endif
#if defined(ZR_ASAN) || defined(KQ_XMLPARSER_VALGRIND)
#define ZR_POOL_CHECKED 1
#endif

#if defined(ZR_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
#include <valgrind/memcheck.h>
#endif

#endif
