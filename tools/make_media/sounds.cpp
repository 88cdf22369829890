// The game's sounds, synthesised: a short ding for each player's coin, the
// right player's a fifth above the left's so that both hear whose coin it
// was, a rising fanfare when the last coin goes and two quick notes for a
// new game. Notes are sines with a few quieter overtones under an envelope
// that strikes at once and fades, like a struck bell.

#include "make_media.h"

#include <cmath>

// Note frequencies, in hertz.
const float A5 = 880.0f, C5 = 523.25f, E5 = 659.26f, G5 = 783.99f, C6 = 1046.5f, E6 = 1318.5f;

// Quiet enough that two coins and the fanfare together stay clear of
// clipping in the mixer.
const float LOUDNESS = 0.3f;

struct Note {
    float frequency;
    float start, length;  // seconds
    float fade;           // seconds for the ring to fall to a third
};

static Sound render(const Note *notes, int count, float seconds)
{
    Sound sound;
    sound.samples.assign((size_t)(seconds * SOUND_RATE), 0.0f);
    for (int n = 0; n < count; n++) {
        const Note &note = notes[n];
        int first = (int)(note.start * SOUND_RATE);
        int length = (int)(note.length * SOUND_RATE);
        for (int i = 0; i < length && first + i < (int)sound.samples.size(); i++) {
            float t = (float)i / SOUND_RATE;
            // A few milliseconds of rise and of release keep the edges from
            // clicking.
            float edge = std::fmin(1.0f, std::fmin(t / 0.003f, (note.length - t) / 0.01f));
            float ring = std::exp(-t / note.fade);
            float phase = 2.0f * (float)M_PI * note.frequency * t;
            float tone = std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase);
            sound.samples[first + i] += LOUDNESS * edge * ring * tone / 1.4f;
        }
    }
    return sound;
}

Sound make_coin_sound(bool right_player)
{
    const Note ding = {right_player ? E6 : A5, 0.0f, 0.16f, 0.06f};
    return render(&ding, 1, 0.16f);
}

Sound make_end_sound()
{
    const Note fanfare[] = {
        {C5, 0.00f, 0.14f, 0.2f}, {E5, 0.14f, 0.14f, 0.2f}, {G5, 0.28f, 0.14f, 0.2f},
        {C6, 0.42f, 0.80f, 0.35f}, {G5, 0.42f, 0.80f, 0.35f},
    };
    return render(fanfare, 5, 1.22f);
}

Sound make_new_game_sound()
{
    const Note notes[] = {{G5, 0.0f, 0.1f, 0.08f}, {C6, 0.1f, 0.2f, 0.1f}};
    return render(notes, 2, 0.3f);
}
