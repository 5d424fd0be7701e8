# Precompiled headers (option OSTREVANIC_PCH): the Qt headers nearly every
# source includes are parsed once for the libraries instead of once per
# source, and the test programs share one header set of their own. Off by
# default: a compiler cache misses every source built with a precompiled
# header, so it pays where no cache is kept (a fresh CI machine), not on a
# developer's tree. With it on, a change to this list rebuilds everything.
set(OSTREVANIC_PCH_QT
  <QString> <QStringList> <QList> <QHash> <QSet> <QVariant> <QDate> <QDateTime>
  <QDir> <QFile> <QFileInfo> <QRegularExpression> <QPointer>
  <QApplication> <QWidget> <QDialog> <QLineEdit> <QPushButton> <QLabel> <QKeyEvent>
  <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QGroupBox> <QRadioButton> <QCheckBox>
  <QComboBox> <QDateEdit> <QAbstractButton> <QHeaderView>
  <algorithm> <functional> <memory> <optional> <stdexcept> <string> <vector>)

# The client's libraries: one precompiled set, made with the first (the
# platform library, below all others) and reused by the others, which are
# compiled alike.
function(ostrevanic_precompile target first)
  if(NOT OSTREVANIC_PCH)
    return()
  endif()
  if(target STREQUAL first)
    target_precompile_headers(${target} PRIVATE ${OSTREVANIC_PCH_QT})
  else()
    target_precompile_headers(${target} REUSE_FROM ${first})
  endif()
endfunction()

# The test programs: one precompiled set, made with the first and reused by
# the others (they are compiled alike).
function(ostrevanic_precompile_test target first)
  if(NOT OSTREVANIC_PCH)
    return()
  endif()
  if(target STREQUAL first)
    target_precompile_headers(${target} PRIVATE ${OSTREVANIC_PCH_QT}
      <gtest/gtest.h> <gmock/gmock.h> <QTest> <QTemporaryDir> <QPlainTextEdit> <QTabWidget>)
  else()
    target_precompile_headers(${target} REUSE_FROM ${first})
  endif()
endfunction()
