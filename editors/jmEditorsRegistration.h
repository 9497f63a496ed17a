// The editors' classes and published properties, for reading forms.
#pragma once

namespace editors {

void RegisterEditorClasses();

}  // namespace editors
