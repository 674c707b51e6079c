# SPDX-License-Identifier: GPL-3.0-or-later
# One place for the language level, warnings and Qt's string hygiene; every target links it.
add_library(reelkeeper_settings INTERFACE)
target_compile_features(reelkeeper_settings INTERFACE cxx_std_20)
target_compile_options(reelkeeper_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference -Wformat=2)
target_compile_definitions(reelkeeper_settings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
if(REELKEEPER_WARNINGS_AS_ERRORS)
    target_compile_options(reelkeeper_settings INTERFACE -Werror)
endif()
