/* Linked into every executable of the sanitizer build: libraries stay loaded until the process
 * ends. A library unloaded before the leak check (Mesa unloads its GL driver when a display
 * closes) would leave what it allocated once unreachable, with frames that name no module. */
int dlclose(void* handle);

int dlclose(void* handle) {
  (void)handle;
  return 0;
}
