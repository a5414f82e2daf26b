# Application layer: the window and its frame (start-up, brand pictures, gates), the kit
# gallery and the vendimo program. Pages of the features join vendimo_app.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH VENDIMO_APP_ROOT)

add_library(vendimo_app STATIC
    ${VENDIMO_APP_ROOT}/assets/vendimo_assets.qrc
    ${VENDIMO_APP_ROOT}/src/app/app_assets.cpp
    ${VENDIMO_APP_ROOT}/src/app/app_assets.h
    ${VENDIMO_APP_ROOT}/src/app/app_locale.cpp
    ${VENDIMO_APP_ROOT}/src/app/app_locale.h
    ${VENDIMO_APP_ROOT}/src/app/app_startup.cpp
    ${VENDIMO_APP_ROOT}/src/app/app_startup.h
    ${VENDIMO_APP_ROOT}/src/app/updates/update_gate.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/update_gate.h
    ${VENDIMO_APP_ROOT}/src/app/updates/web_update_gate.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/web_update_gate.h
    ${VENDIMO_APP_ROOT}/src/app/vendimo_app.cpp
    ${VENDIMO_APP_ROOT}/src/app/vendimo_app.h
    ${VENDIMO_APP_ROOT}/src/app/widgets/brand_background.cpp
    ${VENDIMO_APP_ROOT}/src/app/widgets/brand_background.h
    ${VENDIMO_APP_ROOT}/src/app/widgets/cover_pixmap.cpp
    ${VENDIMO_APP_ROOT}/src/app/widgets/cover_pixmap.h
    ${VENDIMO_APP_ROOT}/src/app/widgets/kit_gallery.cpp
    ${VENDIMO_APP_ROOT}/src/app/widgets/kit_gallery.h
    ${VENDIMO_APP_ROOT}/src/app/widgets/splash_page.cpp
    ${VENDIMO_APP_ROOT}/src/app/widgets/splash_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/auth_gate.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/auth_gate.h
)
target_include_directories(vendimo_app PUBLIC "${VENDIMO_APP_ROOT}/src")
target_link_libraries(vendimo_app PUBLIC vendimo_ui vendimo_data PRIVATE vendimo_warnings)
target_precompile_headers(vendimo_app PRIVATE
    <QtCore/QtCore> <QtGui/QPainter> <QtWidgets/QWidget> <QtWidgets/QBoxLayout>
    <QtWidgets/QLabel> <qcoro/qcorotask.h>)

add_executable(vendimo ${VENDIMO_APP_ROOT}/src/main.cpp)
target_compile_definitions(vendimo PRIVATE VENDIMO_VERSION="${PROJECT_VERSION}")
target_link_libraries(vendimo PRIVATE vendimo_app vendimo_warnings)

if(VENDIMO_BUILD_TESTS)
    # The application tests share one precompiled header, built with their flags (the network
    # module's definitions differ from the kit's tests).
    add_library(vendimo_app_test_pch OBJECT "${VENDIMO_APP_ROOT}/tests/app/app_test_pch.cpp")
    target_link_libraries(vendimo_app_test_pch PRIVATE vendimo_app Qt6::Test vendimo_warnings)
    target_precompile_headers(vendimo_app_test_pch PRIVATE
        <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QWidget> <QtWidgets/QApplication>
        <QtTest/QTest> <qcoro/qcorotask.h>)

    function(vendimo_app_test name source)
        vendimo_client_test(${name} SOURCES "${VENDIMO_APP_ROOT}/${source}" LIBS vendimo_app)
        if(TARGET ${name})
            target_precompile_headers(${name} REUSE_FROM vendimo_app_test_pch)
        endif()
    endfunction()

    vendimo_app_test(kit_gallery_test tests/app/widgets/kit_gallery_test.cpp)
    vendimo_app_test(app_startup_test tests/app/app_startup_test.cpp)
    vendimo_app_test(vendimo_app_test tests/app/vendimo_app_test.cpp)
    vendimo_app_test(app_locale_test tests/app/app_locale_test.cpp)
endif()
