# Core layer: QtCore only. Failures, formatting and text input, environment settings.
# Also the test helper shared by every client layer.

set(VENDIMO_SUPABASE_URL "" CACHE STRING "Backend address the client is built for (https://...)")
set(VENDIMO_SUPABASE_ANON_KEY "" CACHE STRING "Publishable client key of that backend")

set(VENDIMO_CLIENT_SRC "${CMAKE_CURRENT_SOURCE_DIR}/src")
set(VENDIMO_CLIENT_TESTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")

add_library(vendimo_core STATIC
    src/app/config/app_environment_config.cpp
    src/shared/errors/app_failure.cpp
    src/shared/errors/auth_error.cpp
    src/shared/errors/backend_error.cpp
    src/shared/errors/client_error.cpp
    src/shared/errors/map_error.cpp
    src/shared/errors/network_error.cpp
    src/shared/errors/state_error.cpp
    src/shared/errors/timeout_error.cpp
    src/shared/models/app_config.cpp
    src/shared/models/catalog_registers.cpp
    src/shared/models/catalog_values.cpp
    src/shared/models/customer.cpp
    src/shared/models/payment_method.cpp
    src/shared/models/product.cpp
    src/shared/models/promotion.cpp
    src/shared/models/service.cpp
    src/shared/models/session_context.cpp
    src/shared/utils/documents.cpp
    src/shared/utils/exact_money.cpp
    src/shared/utils/formats.cpp
    src/shared/utils/keystroke_detector.cpp
    src/shared/utils/money_mask_formatter.cpp
    src/shared/utils/photo_paths.cpp
    src/shared/utils/search_text.cpp
)
target_include_directories(vendimo_core PUBLIC "${VENDIMO_CLIENT_SRC}")
target_link_libraries(vendimo_core PUBLIC Qt6::Core PRIVATE vendimo_warnings)
target_precompile_headers(vendimo_core PRIVATE <QString> <QStringList> <QList> <QHash> <QDateTime>)
# Only this unit sees the build-time backend settings, so changing them rebuilds one file.
set_source_files_properties(src/app/config/app_environment_config.cpp PROPERTIES
    COMPILE_DEFINITIONS "VENDIMO_SUPABASE_URL=\"${VENDIMO_SUPABASE_URL}\";VENDIMO_SUPABASE_ANON_KEY=\"${VENDIMO_SUPABASE_ANON_KEY}\""
    SKIP_PRECOMPILE_HEADERS ON)

# Kit widgets over the core layer's formatting: built from the Material kit (ui.cmake).
add_library(vendimo_core_widgets STATIC
    src/shared/widgets/load_error_view.cpp
    src/shared/widgets/money_mask_input.cpp
    src/shared/widgets/page_cycle.cpp
)
target_link_libraries(vendimo_core_widgets PUBLIC vendimo_core vendimo_ui Qt6::Widgets PRIVATE vendimo_warnings)
target_precompile_headers(vendimo_core_widgets PRIVATE <QString> <QWidget>)

# vendimo_client_test(<name> SOURCES ... LIBS ... [BACKEND])
# One QTest executable, registered with ctest as client.<name>. BACKEND tests need the
# fixture that runs the server and receive the path of its settings file.
function(vendimo_client_test name)
    if(NOT VENDIMO_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "BACKEND" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE "${VENDIMO_CLIENT_TESTS}")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test vendimo_warnings)
    add_test(NAME client.${name} COMMAND ${name})
    set_tests_properties(client.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    if(ARG_BACKEND)
        target_compile_definitions(${name} PRIVATE VENDIMO_TEST_ENV_FILE="${VENDIMO_TEST_ENV_FILE}")
        set_tests_properties(client.${name} PROPERTIES FIXTURES_REQUIRED backend)
    endif()
endfunction()

# vendimo_client_pictures(<test> [BACKEND])
# The test's renderPictures slot once more, writing its PNG files into <build>/pictures so the
# pages can be looked at: `ctest -L pictures`. The normal run paints them into a folder it
# throws away.
function(vendimo_client_pictures name)
    if(NOT VENDIMO_BUILD_TESTS OR NOT TARGET ${name})
        return()
    endif()
    cmake_parse_arguments(ARG "BACKEND" "" "" ${ARGN})
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/pictures")
    add_test(NAME pictures.${name} COMMAND ${name} renderPictures)
    set_tests_properties(pictures.${name} PROPERTIES LABELS pictures TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VENDIMO_RENDER_DIR=${CMAKE_BINARY_DIR}/pictures")
    if(ARG_BACKEND)
        set_tests_properties(pictures.${name} PROPERTIES FIXTURES_REQUIRED backend)
    endif()
endfunction()

vendimo_client_test(formats_test SOURCES tests/shared/utils/formats_test.cpp LIBS vendimo_core)
vendimo_client_test(money_mask_formatter_test
    SOURCES tests/shared/utils/money_mask_formatter_test.cpp LIBS vendimo_core)
vendimo_client_test(search_text_test SOURCES tests/shared/utils/search_text_test.cpp LIBS vendimo_core)
vendimo_client_test(documents_test SOURCES tests/shared/utils/documents_test.cpp LIBS vendimo_core)
vendimo_client_test(keystroke_detector_test
    SOURCES tests/shared/utils/keystroke_detector_test.cpp LIBS vendimo_core)
vendimo_client_test(map_error_test SOURCES tests/shared/errors/map_error_test.cpp LIBS vendimo_core)
vendimo_client_test(app_environment_config_test
    SOURCES tests/app/config/app_environment_config_test.cpp LIBS vendimo_core)
vendimo_client_test(money_mask_input_test
    SOURCES tests/shared/widgets/money_mask_input_test.cpp LIBS vendimo_core_widgets)
vendimo_client_test(load_error_view_test
    SOURCES tests/shared/widgets/load_error_view_test.cpp LIBS vendimo_core_widgets)
vendimo_client_test(page_cycle_test
    SOURCES tests/shared/widgets/page_cycle_test.cpp LIBS vendimo_core_widgets)
vendimo_client_pictures(money_mask_input_test)
vendimo_client_pictures(load_error_view_test)
vendimo_client_test(session_context_test
    SOURCES tests/shared/models/session_context_test.cpp LIBS vendimo_core)
vendimo_client_test(exact_money_test SOURCES tests/shared/utils/exact_money_test.cpp LIBS vendimo_core)
vendimo_client_test(catalog_records_test
    SOURCES tests/shared/models/catalog_records_test.cpp LIBS vendimo_core)
vendimo_client_test(promotion_rule_test
    SOURCES tests/shared/models/promotion_rule_test.cpp LIBS vendimo_core)
vendimo_client_test(payment_method_test
    SOURCES tests/shared/models/payment_method_test.cpp LIBS vendimo_core)
vendimo_client_test(photo_paths_test SOURCES tests/shared/utils/photo_paths_test.cpp LIBS vendimo_core)
