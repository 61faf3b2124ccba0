# Parsing these again in every source took a third of the test build's CPU time. As usage requirements,
# each target that links zarvo_core builds its own precompiled header, with its own flags and Qt macros.
target_precompile_headers(zarvo_core PUBLIC
  <algorithm> <chrono> <cmath> <functional> <map> <memory> <mutex> <optional> <stdexcept> <string>
  <thread> <vector>
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QDir>
  <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QList> <QtCore/QObject> <QtCore/QProcess>
  <QtCore/QRegularExpression> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl>
  <QtCore/QVariantMap>
  <QCoroTask> <nlohmann/json.hpp>)
if(TARGET zarvo_test_support)
  target_precompile_headers(zarvo_test_support PUBLIC <gtest/gtest.h>)
endif()

# A target of one source would build its header for nothing: off there.
function(zarvo_skip_single_source_pch dir)
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zarvo_skip_single_source_pch(${subdirectory})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 2)
      set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
zarvo_skip_single_source_pch(${PROJECT_SOURCE_DIR})
