// framework/helpers/Counter.h — an observable float with an optional clamp range, a rounding mode
// and four arithmetic operations, each with its own multiplier and events.
//
// Every assignment of Value clamps (when on), then rounds, then stores and raises OnChanged — also
// when the value does not change. Set additionally raises OnSet (an explicit setting). Changing
// the rounding mode, the clamp switch or a bound re-assigns the current value. An operation
// invoked with v applies Multiplier × v. Not copyable: its parts point back at it.
#pragma once

#include "engine/core/Event.h"

namespace framework {

class Counter {
public:
    enum class RoundType { None = 0, ToNearest = 1, DropDecimal = 2 };

    class ClampSettings {
    public:
        float Min() const { return _min; }
        float Max() const { return _max; }
        void SetMin(float min);
        void SetMax(float max);

        engine::Event<float> OnMinChanged;
        engine::Event<float> OnMaxChanged;

    private:
        friend class Counter;
        Counter* _counter = nullptr;
        float _min = 0.0f;
        float _max = 1.0f;
    };

    class Operation {
    public:
        virtual ~Operation() = default;
        float Multiplier() const { return _multiplier; }
        void SetMultiplier(float multiplier);
        // The counter's value becomes the operation applied to it and Multiplier × value.
        void Invoke(float value);

        engine::Event<float> OnInvoked;  // with Multiplier × value
        engine::Event<float> OnMultiplierChanged;

    protected:
        virtual float InvokeOperation(float counterValue, float value) const = 0;

    private:
        friend class Counter;
        float _multiplier = 1.0f;
        Counter* _counter = nullptr;
    };

    class AddOperation final : public Operation {
        float InvokeOperation(float counterValue, float value) const override { return counterValue + value; }
    };
    class SubstractOperation final : public Operation {
        float InvokeOperation(float counterValue, float value) const override { return counterValue - value; }
    };
    class MultiplyOperation final : public Operation {
        float InvokeOperation(float counterValue, float value) const override { return counterValue * value; }
    };
    // Division by zero follows float rules (±inf, NaN).
    class DivideOperation final : public Operation {
        float InvokeOperation(float counterValue, float value) const override { return counterValue / value; }
    };

    Counter() { Link(); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    void Init(float value, RoundType roundType, bool clamp, float min, float max);

    float Value() const { return _value; }
    void SetValue(float value);
    // SetValue, then OnSet with the stored value.
    void Set(float value);
    // None: as is; DropDecimal: toward zero; ToNearest: nearest, halves to even (2.5 → 2).
    float Round(float value) const;

    RoundType CounterRoundType() const { return _roundType; }
    void SetCounterRoundType(RoundType roundType);
    bool Clamp() const { return _clamp; }
    void SetClamp(bool clamp);

    ClampSettings& ClampRange() { return _clampRange; }
    Operation& Add() { return _addOperation; }
    Operation& Substract() { return _substractOperation; }
    Operation& Multiply() { return _multiplyOperation; }
    Operation& Divide() { return _divideOperation; }

    engine::Event<float> OnSet;
    engine::Event<float> OnChanged;

private:
    void Link();
    void Reapply() { SetValue(_value); }

    float _value = 0.0f;
    RoundType _roundType = RoundType::None;
    bool _clamp = false;
    ClampSettings _clampRange;
    AddOperation _addOperation;
    SubstractOperation _substractOperation;
    MultiplyOperation _multiplyOperation;
    DivideOperation _divideOperation;
};

}  // namespace framework
