/* A stopwatch on the real game's frames, for bench/measure_game.sh: loaded
 * with LD_PRELOAD, it stands in front of SDL_GL_SwapWindow and writes the
 * monotonic time of every presented frame, in nanoseconds, one line each, to
 * the file named by BRIND_FRAME_LOG. The game itself is unchanged; without
 * the variable the shim only passes the call on.
 *
 * Each line is written out at once (one small write per frame), so a reader
 * may count the lines while the game runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapFn)(void *window);

static SwapFn real_swap;
static FILE *frame_log;
static int opened;

void SDL_GL_SwapWindow(void *window) {
  if (!real_swap) real_swap = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real_swap) real_swap(window);
  if (!opened) {
    const char *path = getenv("BRIND_FRAME_LOG");
    opened = 1;
    if (path && *path) frame_log = fopen(path, "w");
  }
  if (frame_log) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(frame_log, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(frame_log);
  }
}
