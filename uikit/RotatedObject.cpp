/*
 * Turns the object a little every Update: axis (0, 0, 1), speed 90 and a 0.02 s frame add 1.8
 * degrees.
 */
#include "uikit/RotatedObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace uikit {

void RotatedObject::Update() { transform().Rotate(_rotationAxis * _speed * engine::Time::UnscaledDeltaTime()); }

}  // namespace uikit
