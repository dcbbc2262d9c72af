/* Preloaded into a benchmarked program: counts its buffer swaps into a small shared file, so that the benchmark
 * can read, while the program runs, when the first frame went on screen (wall clock, milliseconds) and how many
 * frames have been drawn since. The file named by BENCH_SWAP_FILE holds two little-endian 64-bit numbers:
 * the wall clock of the first swap and the number of swaps.
 *
 * SDL 1.2 programs (the peer, through sdl12-compat) swap with SDL_GL_SwapBuffers, SDL2 programs (ours) with
 * SDL_GL_SwapWindow; both are called through the program's own symbol table, so overriding them here sees every
 * frame exactly once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static volatile uint64_t* slots;

static void count_swap(void) {
  if (slots == NULL) {
    const char* path = getenv("BENCH_SWAP_FILE");
    if (path == NULL) return;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, 16) != 0) {
      close(fd);
      return;
    }
    void* map = mmap(NULL, 16, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    slots = map;
  }
  if (slots[1] == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    slots[0] = (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
  }
  slots[1]++;
}

void SDL_GL_SwapBuffers(void) {
  static void (*real)(void);
  if (real == NULL) real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
  real();
  count_swap();
}

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*);
  if (real == NULL) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  count_swap();
}
