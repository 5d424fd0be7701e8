#pragma once

#include "platform/ui/Forms.h"

class QLineEdit;

// Adds a vessel to the vessel table (caption "Add Vessel"); opened from the
// listing dialog, whose search box then receives the new vessel's code.
class frmAddVessel : public platform::Form {
    Q_OBJECT
public:
    frmAddVessel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void save();

    QLineEdit *txtVesselCode;
    QLineEdit *txtVesselName;
};
