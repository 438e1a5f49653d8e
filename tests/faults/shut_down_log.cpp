// The real program (src/shell/main.cpp and the game) with SDL's shut-down calls wrapped
// (-Wl,--wrap): each writes its name on standard output, then SDL's own runs. One joystick is
// attached, a stand-in, so that closing it shows too; everything else is real SDL.
#include <SDL.h>
#include <unistd.h>

#include <cstring>

namespace {

void say(const char* line) {
    const std::size_t length = std::strlen(line);
    if (write(STDOUT_FILENO, line, length) != static_cast<ssize_t>(length)) return;
}

int stand_in_joystick;

SDL_Joystick* stand_in() { return reinterpret_cast<SDL_Joystick*>(&stand_in_joystick); }

}  // namespace

extern "C" {

void __real_SDL_CloseAudio(void);
void __real_SDL_FreeSurface(SDL_Surface* surface);
void __real_SDL_Quit(void);
void __real_SDL_QuitSubSystem(Uint32 flags);

void __wrap_SDL_CloseAudio(void) {
    say("SDL_CloseAudio\n");
    __real_SDL_CloseAudio();
}

void __wrap_SDL_FreeSurface(SDL_Surface* surface) {
    say("SDL_FreeSurface\n");
    __real_SDL_FreeSurface(surface);
}

void __wrap_SDL_Quit(void) {
    say("SDL_Quit\n");
    __real_SDL_Quit();
}

void __wrap_SDL_QuitSubSystem(Uint32 flags) {
    say("SDL_QuitSubSystem\n");
    __real_SDL_QuitSubSystem(flags);
}

int __wrap_SDL_NumJoysticks(void) { return 1; }
SDL_Joystick* __wrap_SDL_JoystickOpen(int index) { return index == 0 ? stand_in() : nullptr; }
int __wrap_SDL_JoystickNumButtons(SDL_Joystick*) { return 0; }
int __wrap_SDL_JoystickNumAxes(SDL_Joystick*) { return 0; }
Uint8 __wrap_SDL_JoystickGetButton(SDL_Joystick*, int) { return 0; }
Sint16 __wrap_SDL_JoystickGetAxis(SDL_Joystick*, int) { return 0; }
void __wrap_SDL_JoystickClose(SDL_Joystick* joystick) {
    if (joystick == stand_in()) say("SDL_JoystickClose\n");
}

}  // extern "C"
