/* The portable programs link this compiler's libstdc++ statically. It was
 * built against a newer glibc than the oldest they run on (2.31) and asks
 * for two things that glibc only gained later; they are defined here, so
 * that the programs ask the system's glibc for neither. Compiled into the
 * portable build only. */
#include <stdint.h>
#include <sys/random.h>

/* glibc 2.32: whether the process has a single thread. Saying "no" always
 * makes libstdc++ take its atomic paths, which are right in any process. */
char __libc_single_threaded = 0;

/* glibc 2.36: std::random_device's source of random bits. getrandom (2.25)
 * blocks only until the kernel's pool is first ready. */
uint32_t arc4random(void) {
  uint32_t bits = 0;
  while (getrandom(&bits, sizeof bits, 0) != (ssize_t)sizeof bits) {
  }
  return bits;
}
