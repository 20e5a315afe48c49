/* A stand-in libsystemd.so.0 that has the first function of the player's
 * table and lacks every other: what a library too old or not the real one
 * looks like to the loader. Built as its own shared library in a folder of
 * its own, for the loader's tests and for a player started with that folder
 * on LD_LIBRARY_PATH. */
#include <errno.h>

typedef struct sd_bus sd_bus;

int sd_bus_open_user(sd_bus** bus);

int sd_bus_open_user(sd_bus** bus) {
  *bus = 0;
  return -ENOSYS;
}
