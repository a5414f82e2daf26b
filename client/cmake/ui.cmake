# The Material kit: theme (colours, type, icon font), shared controls and page navigation.
# Widgets and Svg only; no network.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH VENDIMO_UI_ROOT)
set(VENDIMO_UI_SOURCES
    ${VENDIMO_UI_ROOT}/src/app/theme/app_colors.h
    ${VENDIMO_UI_ROOT}/src/app/theme/app_shapes.h
    ${VENDIMO_UI_ROOT}/src/app/theme/app_style.cpp
    ${VENDIMO_UI_ROOT}/src/app/theme/app_style.h
    ${VENDIMO_UI_ROOT}/src/app/theme/app_theme.cpp
    ${VENDIMO_UI_ROOT}/src/app/theme/app_theme.h
    ${VENDIMO_UI_ROOT}/src/app/theme/app_typography.cpp
    ${VENDIMO_UI_ROOT}/src/app/theme/app_typography.h
    ${VENDIMO_UI_ROOT}/src/app/theme/material_icon.cpp
    ${VENDIMO_UI_ROOT}/src/app/theme/material_icon.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/alert_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/alert_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/app_bar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/app_bar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/badge.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/badge.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/bottom_sheet.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/bottom_sheet.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/card.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/card.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/check_box.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/check_box.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/chip.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/chip.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/chip_row.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/chip_row.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/confirm_delete_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/confirm_delete_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/circular_progress.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/circular_progress.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/date_picker_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/date_picker_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/date_range.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/date_range_picker_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/date_range_picker_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/dropdown_field.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/dropdown_field.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/floating_button.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/floating_button.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/flow_layout.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/flow_layout.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/icon_button.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/icon_button.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/item_list.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/item_list.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/justification_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/justification_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/linear_progress.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/linear_progress.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_row.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_item.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_item_delegate.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_item_delegate.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_item_model.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_item_model.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/list_row.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_button.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_button.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_calendar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_calendar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_paint.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_paint.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_switch.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/material_switch.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/menu_item.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/menu_item.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/modal_overlay.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/modal_overlay.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_bar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_bar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_item.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_item.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_rail.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_rail.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_view.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/navigation_view.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/page_bar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/page_bar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/picker_header.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/picker_header.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/pix_qr_view.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/pix_qr_view.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/popup_menu.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/popup_menu.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/radio_button.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/radio_button.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/radio_list.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/radio_list.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/segmented_button.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/segmented_button.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/sliding_search_bar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/sliding_search_bar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/snack_bar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/snack_bar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/snack_bar_host.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/snack_bar_host.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/status_message.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/status_message.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/tab_bar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/tab_bar.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/text_field.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/text_field.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/text_label.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/text_label.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/thumbnail_cache.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/thumbnail_cache.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/thumbnail_source.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/time_picker_dialog.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/time_picker_dialog.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/app_navigation.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/app_navigation.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/async_result.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/async_result.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/async_result_source.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/async_result_source.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/navigator.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/navigator.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/titled_page.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/titled_page.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/page.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/page.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/route_aware.h
    ${VENDIMO_UI_ROOT}/src/shared/navigation/route_observer.cpp
    ${VENDIMO_UI_ROOT}/src/shared/navigation/route_observer.h
)

# The PIX QR view draws its code with libqrencode; only its .cpp includes the header.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)

add_library(vendimo_ui STATIC ${VENDIMO_UI_SOURCES})
target_include_directories(vendimo_ui PUBLIC "${VENDIMO_UI_ROOT}/src")
target_link_libraries(vendimo_ui
    PUBLIC Qt6::Widgets Qt6::Svg QCoro6::Core
    PRIVATE PkgConfig::QRENCODE vendimo_warnings)
target_precompile_headers(vendimo_ui PRIVATE
    <QtCore/QtCore>
    <QtGui/QPainter>
    <QtGui/QPainterPath>
    <QtWidgets/QWidget>
    <QtWidgets/QAbstractButton>
    <QtWidgets/QLayout>
    <QtWidgets/QBoxLayout>
    <QtWidgets/QLabel>
    <qcoro/qcorotask.h>)

# Widgets that read pictures and files of the backend: the photo widgets and the pickers that
# show product pictures. They join the kit to the data layer, so they are a library apart.
add_library(vendimo_shared_widgets STATIC
    ${VENDIMO_UI_ROOT}/src/shared/services/default_photo_picker.cpp
    ${VENDIMO_UI_ROOT}/src/shared/services/default_photo_picker.h
    ${VENDIMO_UI_ROOT}/src/shared/services/photo_picker.h
    ${VENDIMO_UI_ROOT}/src/shared/services/photo_uploader.cpp
    ${VENDIMO_UI_ROOT}/src/shared/services/photo_uploader.h
    ${VENDIMO_UI_ROOT}/src/shared/services/remote_image_loader.cpp
    ${VENDIMO_UI_ROOT}/src/shared/services/remote_image_loader.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/avatar_button.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/avatar_button.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/form_action.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/form_action.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/form_page_frame.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/form_page_frame.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/photo_field.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/photo_field.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/photo_thumbnail_source.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/photo_thumbnail_source.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/product_image_gallery.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/product_image_gallery.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/product_thumb.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/product_thumb.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/searchable_dropdown_field.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/searchable_dropdown_field.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/searchable_picker.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/searchable_picker.h
    ${VENDIMO_UI_ROOT}/src/shared/widgets/user_avatar.cpp
    ${VENDIMO_UI_ROOT}/src/shared/widgets/user_avatar.h
)
target_link_libraries(vendimo_shared_widgets PUBLIC vendimo_ui vendimo_data PRIVATE vendimo_warnings)

if(VENDIMO_BUILD_TESTS)
    # The widget tests share one precompiled header, built with their flags.
    add_library(vendimo_ui_test_pch OBJECT "${VENDIMO_UI_ROOT}/tests/shared/widgets/ui_test_pch.cpp")
    target_link_libraries(vendimo_ui_test_pch PRIVATE vendimo_ui Qt6::Test vendimo_warnings)
    target_precompile_headers(vendimo_ui_test_pch PRIVATE
        <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QWidget> <QtWidgets/QApplication>
        <QtTest/QTest> <qcoro/qcorotask.h>)

    function(vendimo_ui_test name source)
        vendimo_client_test(${name} SOURCES "${VENDIMO_UI_ROOT}/${source}" LIBS vendimo_ui)
        if(TARGET ${name})
            target_precompile_headers(${name} REUSE_FROM vendimo_ui_test_pch)
        endif()
    endfunction()

    vendimo_ui_test(navigator_test tests/shared/navigation/navigator_test.cpp)
    vendimo_ui_test(text_field_test tests/shared/widgets/text_field_test.cpp)
    vendimo_ui_test(snack_bar_test tests/shared/widgets/snack_bar_test.cpp)
    vendimo_ui_test(selection_controls_test tests/shared/widgets/selection_controls_test.cpp)
    vendimo_ui_test(dropdown_field_test tests/shared/widgets/dropdown_field_test.cpp)
    vendimo_ui_test(list_controls_test tests/shared/widgets/list_controls_test.cpp)
    vendimo_ui_test(item_list_test tests/shared/widgets/item_list_test.cpp)
    vendimo_ui_test(dialogs_test tests/shared/widgets/dialogs_test.cpp)
    vendimo_ui_test(app_theme_test tests/app/theme/app_theme_test.cpp)
    vendimo_ui_test(pix_qr_view_test tests/shared/widgets/pix_qr_view_test.cpp)
    vendimo_client_pictures(item_list_test)
    vendimo_client_pictures(pix_qr_view_test)

    # The placeholders are compiled into these tests, as the program compiles them in.
    vendimo_client_test(photo_widgets_test
        SOURCES "${VENDIMO_UI_ROOT}/tests/shared/widgets/photo_widgets_test.cpp"
                "${VENDIMO_UI_ROOT}/assets/vendimo_assets.qrc"
        LIBS vendimo_shared_widgets)
    vendimo_client_test(form_action_test
        SOURCES "${VENDIMO_UI_ROOT}/tests/shared/widgets/form_action_test.cpp"
        LIBS vendimo_shared_widgets)
    vendimo_client_test(pickers_and_dialogs_test
        SOURCES "${VENDIMO_UI_ROOT}/tests/shared/widgets/pickers_and_dialogs_test.cpp"
                "${VENDIMO_UI_ROOT}/assets/vendimo_assets.qrc"
        LIBS vendimo_shared_widgets)
    if(TARGET vendimo_test_support)
        vendimo_client_test(photo_backend_test BACKEND
            SOURCES "${VENDIMO_UI_ROOT}/tests/shared/widgets/photo_backend_test.cpp"
                    "${VENDIMO_UI_ROOT}/assets/vendimo_assets.qrc"
            LIBS vendimo_shared_widgets vendimo_test_support)
        vendimo_client_test(photo_thumbnail_source_test BACKEND
            SOURCES "${VENDIMO_UI_ROOT}/tests/shared/widgets/photo_thumbnail_source_test.cpp"
            LIBS vendimo_shared_widgets vendimo_test_support)
    endif()

    # The colour roles against the Material colour utilities; its directory needs `npm ci`.
    find_program(VENDIMO_NODE_EXECUTABLE node)
    if(VENDIMO_NODE_EXECUTABLE)
        set(_scheme_dir "${VENDIMO_UI_ROOT}/tests/app/theme/color_scheme")
        add_test(NAME client.app_colors_match_material_scheme
            COMMAND "${VENDIMO_NODE_EXECUTABLE}" --test app_colors_match_scheme.test.mjs
            WORKING_DIRECTORY "${_scheme_dir}")
        set_tests_properties(client.app_colors_match_material_scheme PROPERTIES
            ENVIRONMENT "APP_COLORS_HEADER=${VENDIMO_UI_ROOT}/src/app/theme/app_colors.h")
    endif()
endif()

# On demand, outside the test run (bench/README.md): `cmake --build build --target item_list_bench`.
add_executable(item_list_bench EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/bench/item_list_bench.cpp")
target_link_libraries(item_list_bench PRIVATE vendimo_ui vendimo_warnings)
