#pragma once

// One-pole states of the sections for one channel; zeroed by every prepare and otherwise kept,
// also while a section is switched off.
struct ChannelState
{
    float bodyEnvelope = 0.0f;
    float attackFast = 0.0f;
    float attackSlow = 0.0f;
    float attackLevel = 0.0f;
    float densityLowpass = 0.0f;
};
