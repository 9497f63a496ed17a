// The layout's classes and published properties, for reading forms.
#pragma once

namespace layout {

void RegisterLayoutClasses();

}  // namespace layout
