// Which built-in sound a voice was last started with, read from the mixer's voices.
#pragma once

// Binds the catalog and silences every voice, so a later start shows.
void voices_clear();

// The SoundId last started on `voice` since voices_clear, or -1 when none was.
int sound_on(int voice);
