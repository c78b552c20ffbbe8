/*
 * Holds one float and passes its changes through SetValue, which clamps, rounds, stores and raises
 * OnChanged in that order. Changed settings are stored first and then run the current value
 * through the same path, and operations compute a result and hand it over likewise.
 */
#include "framework/helpers/Counter.h"

#include <cmath>

namespace framework {

void Counter::Link() {
    // The parts reach the counter through these back pointers, so they must be set before a bound
    // is changed or an operation invoked.
    _clampRange._counter = this;
    for (Operation* op : {static_cast<Operation*>(&_addOperation), static_cast<Operation*>(&_substractOperation),
                          static_cast<Operation*>(&_multiplyOperation), static_cast<Operation*>(&_divideOperation)})
        op->_counter = this;
}

// The setters run one by one, so OnChanged is raised five times here and OnSet once, at the end.
void Counter::Init(float value, RoundType roundType, bool clamp, float min, float max) {
    Link();
    SetCounterRoundType(roundType);
    SetClamp(clamp);
    _clampRange.SetMin(min);
    _clampRange.SetMax(max);
    Set(value);
}

float Counter::Round(float value) const {
    switch (_roundType) {
        case RoundType::None: return value;
        case RoundType::DropDecimal: return std::trunc(value);
        case RoundType::ToNearest: {
            // Halves go to the even neighbour, whatever the floating-point rounding mode is.
            const float below = std::floor(value);
            const float fraction = value - below;
            if (fraction < 0.5f) return below;
            if (fraction > 0.5f) return below + 1.0f;
            // For 3.5, below is 3, which is odd, so the result is 4; for -2.5, below is -3 and the
            // result is -2.
            return std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
        }
    }
    return value;
}

void Counter::SetValue(float value) {
    if (_clamp) {
        if (value < _clampRange._min) {
            value = _clampRange._min;
        } else if (value > _clampRange._max) {
            value = _clampRange._max;
        }
    }
    value = Round(value);
    _value = value;
    OnChanged.Raise(value);
}

void Counter::Set(float value) {
    SetValue(value);
    // Listeners get the stored value, after clamping and rounding, not the argument.
    OnSet.Raise(_value);
}

void Counter::SetCounterRoundType(RoundType roundType) {
    _roundType = roundType;
    Reapply();
}

void Counter::SetClamp(bool clamp) {
    _clamp = clamp;
    Reapply();
}

void Counter::ClampSettings::SetMin(float min) {
    _min = min;
    // The new bound is applied before its event, so listeners of OnMinChanged see a value already
    // adjusted to it.
    _counter->Reapply();
    OnMinChanged.Raise(min);
}

void Counter::ClampSettings::SetMax(float max) {
    _max = max;
    _counter->Reapply();
    OnMaxChanged.Raise(max);
}

void Counter::Operation::SetMultiplier(float multiplier) {
    _multiplier = multiplier;
    OnMultiplierChanged.Raise(multiplier);
}

void Counter::Operation::Invoke(float value) {
    // With multiplier 2, Divide invoked with 3 on a value of 12 stores 12 / 6 = 2 and raises
    // OnInvoked with 6.
    const float m = _multiplier * value;
    _counter->SetValue(InvokeOperation(_counter->Value(), m));
    OnInvoked.Raise(m);
}

}  // namespace framework
