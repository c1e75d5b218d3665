#pragma once
// The localised web form component.

#include "runtime/uLexivane.h"

namespace lx {

/// The form component of a form that a web front end shows (its texts are
/// served to the page rather than painted by Qt). In the program it behaves
/// as TLXForm: it registers with the server, takes the current pack and
/// follows every change of language.
class TLXWebApp : public TLXForm {
    Q_OBJECT
public:
    explicit TLXWebApp(QWidget* parent = nullptr) : TLXForm(parent) {}
};

} // namespace lx
