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
    ${VENDIMO_APP_ROOT}/src/app/updates/compare_versions.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/compare_versions.h
    ${VENDIMO_APP_ROOT}/src/app/updates/update_blocked_page.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/update_blocked_page.h
    ${VENDIMO_APP_ROOT}/src/app/updates/update_gate.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/update_gate.h
    ${VENDIMO_APP_ROOT}/src/app/updates/update_optional_dialog.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/update_optional_dialog.h
    ${VENDIMO_APP_ROOT}/src/app/updates/update_service.cpp
    ${VENDIMO_APP_ROOT}/src/app/updates/update_service.h
    ${VENDIMO_APP_ROOT}/src/app/updates/update_status.h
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
    ${VENDIMO_APP_ROOT}/src/features/auth/access_action_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/access_action_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/access_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/access_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/access_rules.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/access_rules.h
    ${VENDIMO_APP_ROOT}/src/features/auth/auth_gate.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/auth_gate.h
    ${VENDIMO_APP_ROOT}/src/features/auth/change_password_dialog.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/change_password_dialog.h
    ${VENDIMO_APP_ROOT}/src/features/auth/data/policy_addresses.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/data/policy_addresses.h
    ${VENDIMO_APP_ROOT}/src/features/auth/email_code_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/email_code_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/force_password_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/force_password_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/forgot_password_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/forgot_password_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/login_form.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/login_form.h
    ${VENDIMO_APP_ROOT}/src/features/auth/login_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/login_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/maintenance_blocked_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/maintenance_blocked_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/onboarding_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/onboarding_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/pre_login_gate.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/pre_login_gate.h
    ${VENDIMO_APP_ROOT}/src/features/auth/resend_code_controller.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/resend_code_controller.h
    ${VENDIMO_APP_ROOT}/src/features/auth/second_ticker.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/second_ticker.h
    ${VENDIMO_APP_ROOT}/src/features/auth/session_error_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/session_error_page.h
    ${VENDIMO_APP_ROOT}/src/features/auth/sign_up_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/auth/sign_up_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/account_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/account_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/account_form_rules.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/account_form_rules.h
    ${VENDIMO_APP_ROOT}/src/features/financial/account_rows.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/account_rows.h
    ${VENDIMO_APP_ROOT}/src/features/financial/accounts_tab.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/accounts_tab.h
    ${VENDIMO_APP_ROOT}/src/features/financial/categories_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/categories_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/category_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/category_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/closing_rows.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/closing_rows.h
    ${VENDIMO_APP_ROOT}/src/features/financial/closings_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/closings_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/payable_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/payable_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/payables_tab.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/payables_tab.h
    ${VENDIMO_APP_ROOT}/src/features/financial/receivable_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/receivable_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/receivables_tab.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/receivables_tab.h
    ${VENDIMO_APP_ROOT}/src/features/financial/data/financial_records.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/data/financial_records.h
    ${VENDIMO_APP_ROOT}/src/features/customers/customer_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/customers/customer_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/customers/customer_profile_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/customers/customer_profile_page.h
    ${VENDIMO_APP_ROOT}/src/features/customers/customers_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/customers/customers_page.h
    ${VENDIMO_APP_ROOT}/src/features/customers/data/customers_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/customers/data/customers_repository.h
    ${VENDIMO_APP_ROOT}/src/features/employees/data/employee_records.cpp
    ${VENDIMO_APP_ROOT}/src/features/employees/data/employee_records.h
    ${VENDIMO_APP_ROOT}/src/features/employees/data/employees_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/employees/data/employees_repository.h
    ${VENDIMO_APP_ROOT}/src/features/employees/employee_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/employees/employee_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/employees/employees_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/employees/employees_page.h
    ${VENDIMO_APP_ROOT}/src/features/employees/salary_config_dialog.cpp
    ${VENDIMO_APP_ROOT}/src/features/employees/salary_config_dialog.h
    ${VENDIMO_APP_ROOT}/src/features/financial/data/financial_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/data/financial_repository.h
    ${VENDIMO_APP_ROOT}/src/features/financial/financial_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/financial_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_detail_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_detail_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_periods.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_periods.h
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_rows.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/movement_rows.h
    ${VENDIMO_APP_ROOT}/src/features/financial/movements_tab.cpp
    ${VENDIMO_APP_ROOT}/src/features/financial/movements_tab.h
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/app_notification.cpp
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/app_notification.h
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/notifications_data.h
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/notifications_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/notifications_repository.h
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/visible_queue.cpp
    ${VENDIMO_APP_ROOT}/src/features/notifications/data/visible_queue.h
    ${VENDIMO_APP_ROOT}/src/features/notifications/notifications_sheet.cpp
    ${VENDIMO_APP_ROOT}/src/features/notifications/notifications_sheet.h
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/credit_rules.cpp
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/credit_rules.h
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/data/payment_methods_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/data/payment_methods_repository.h
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/payment_method_dialogs.cpp
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/payment_method_dialogs.h
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/payment_methods_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/payment_methods/payment_methods_page.h
    ${VENDIMO_APP_ROOT}/src/features/products/data/products_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/products/data/products_repository.h
    ${VENDIMO_APP_ROOT}/src/features/products/product_detail_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/products/product_detail_page.h
    ${VENDIMO_APP_ROOT}/src/features/products/product_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/products/product_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/products/product_rows.cpp
    ${VENDIMO_APP_ROOT}/src/features/products/product_rows.h
    ${VENDIMO_APP_ROOT}/src/features/products/products_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/products/products_page.h
    ${VENDIMO_APP_ROOT}/src/features/promotions/data/promotion_form_data.h
    ${VENDIMO_APP_ROOT}/src/features/promotions/data/promotions_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/promotions/data/promotions_repository.h
    ${VENDIMO_APP_ROOT}/src/features/promotions/product_multi_select.cpp
    ${VENDIMO_APP_ROOT}/src/features/promotions/product_multi_select.h
    ${VENDIMO_APP_ROOT}/src/features/promotions/promotion_dialog.cpp
    ${VENDIMO_APP_ROOT}/src/features/promotions/promotion_dialog.h
    ${VENDIMO_APP_ROOT}/src/features/promotions/promotion_texts.cpp
    ${VENDIMO_APP_ROOT}/src/features/promotions/promotion_texts.h
    ${VENDIMO_APP_ROOT}/src/features/promotions/promotions_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/promotions/promotions_page.h
    ${VENDIMO_APP_ROOT}/src/features/sales/data/sale_records.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/data/sale_records.h
    ${VENDIMO_APP_ROOT}/src/features/sales/data/sales_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/data/sales_repository.h
    ${VENDIMO_APP_ROOT}/src/features/sales/data/store_data.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/data/store_data.h
    ${VENDIMO_APP_ROOT}/src/features/sales/data/store_data_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/data/store_data_repository.h
    ${VENDIMO_APP_ROOT}/src/features/sales/pix_payload.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/pix_payload.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_customer_step.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_customer_step.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_form_state.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_form_state.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_items_step.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_items_step.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_payment_step.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_payment_step.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_pricing.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_actions.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_actions.h
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_content.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_content.h
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_page.h
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_pdf.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_pdf.h
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_sheet.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_sheet.h
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_view.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/receipt_view.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_detail_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_detail_page.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_pricing.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_review_step.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_review_step.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_step_header.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_step_header.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_rows.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sale_rows.h
    ${VENDIMO_APP_ROOT}/src/features/sales/sales_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/sales/sales_page.h
    ${VENDIMO_APP_ROOT}/src/features/services/data/services_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/services/data/services_repository.h
    ${VENDIMO_APP_ROOT}/src/features/services/service_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/services/service_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/services/services_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/services/services_page.h
    ${VENDIMO_APP_ROOT}/src/features/stock/data/stock_records.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/data/stock_records.h
    ${VENDIMO_APP_ROOT}/src/features/stock/data/stock_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/data/stock_repository.h
    ${VENDIMO_APP_ROOT}/src/features/stock/payment_terms.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/payment_terms.h
    ${VENDIMO_APP_ROOT}/src/features/stock/effective_instant_row.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/effective_instant_row.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_adjustment_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_adjustment_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_entry_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_entry_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_entry_preferences.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_entry_preferences.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_entry_terms_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_entry_terms_page.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_exit_form_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_exit_form_page.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_form_rules.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_form_rules.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_product_picker.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_product_picker.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_page.h
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_rows.cpp
    ${VENDIMO_APP_ROOT}/src/features/stock/stock_rows.h
    ${VENDIMO_APP_ROOT}/src/features/settings/data/hub_counts_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/settings/data/hub_counts_repository.h
    ${VENDIMO_APP_ROOT}/src/features/settings/settings_hub_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/settings/settings_hub_page.h
    ${VENDIMO_APP_ROOT}/src/features/settings/settings_hub_tiles.cpp
    ${VENDIMO_APP_ROOT}/src/features/settings/settings_hub_tiles.h
    ${VENDIMO_APP_ROOT}/src/features/sectors/data/sectors_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/sectors/data/sectors_repository.h
    ${VENDIMO_APP_ROOT}/src/features/sectors/register_section.cpp
    ${VENDIMO_APP_ROOT}/src/features/sectors/register_section.h
    ${VENDIMO_APP_ROOT}/src/features/sectors/register_screen.cpp
    ${VENDIMO_APP_ROOT}/src/features/sectors/register_screen.h
    ${VENDIMO_APP_ROOT}/src/features/sectors/sectors_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/sectors/sectors_page.h
    ${VENDIMO_APP_ROOT}/src/features/shell/main_shell.cpp
    ${VENDIMO_APP_ROOT}/src/features/shell/main_shell.h
    ${VENDIMO_APP_ROOT}/src/features/shell/placeholder_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/shell/placeholder_page.h
    ${VENDIMO_APP_ROOT}/src/features/shell/shell_access.h
    ${VENDIMO_APP_ROOT}/src/features/shell/shell_destination.h
    ${VENDIMO_APP_ROOT}/src/features/shell/shell_destinations.cpp
    ${VENDIMO_APP_ROOT}/src/features/shell/shell_destinations.h
    ${VENDIMO_APP_ROOT}/src/features/suppliers/data/suppliers_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/suppliers/data/suppliers_repository.h
    ${VENDIMO_APP_ROOT}/src/features/suppliers/supplier_dialog.cpp
    ${VENDIMO_APP_ROOT}/src/features/suppliers/supplier_dialog.h
    ${VENDIMO_APP_ROOT}/src/features/suppliers/suppliers_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/suppliers/suppliers_page.h
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_card_placement.cpp
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_card_placement.h
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_controller.cpp
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_controller.h
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_keys.cpp
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_keys.h
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_overlay.cpp
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_overlay.h
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_repository.h
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_steps.cpp
    ${VENDIMO_APP_ROOT}/src/features/tutorial/tutorial_steps.h
    ${VENDIMO_APP_ROOT}/src/features/units/data/units_repository.cpp
    ${VENDIMO_APP_ROOT}/src/features/units/data/units_repository.h
    ${VENDIMO_APP_ROOT}/src/features/units/units_page.cpp
    ${VENDIMO_APP_ROOT}/src/features/units/units_page.h
    ${VENDIMO_APP_ROOT}/src/shared/services/app_policies.cpp
    ${VENDIMO_APP_ROOT}/src/shared/services/app_policies.h
    ${VENDIMO_APP_ROOT}/src/shared/services/login_preferences.cpp
    ${VENDIMO_APP_ROOT}/src/shared/services/login_preferences.h
)
target_include_directories(vendimo_app PUBLIC "${VENDIMO_APP_ROOT}/src")

# Built-in addresses of the sign-in page's policy links; the configuration row may replace them.
set(VENDIMO_PRIVACY_URL "https://vendimo.com.br/privacidade" CACHE STRING
    "Built-in privacy policy address of the sign-in page")
set(VENDIMO_TERMS_URL "https://vendimo.com.br/termos" CACHE STRING
    "Built-in terms of use address of the sign-in page")
target_compile_definitions(vendimo_app PRIVATE
    VENDIMO_VERSION="${PROJECT_VERSION}"
    VENDIMO_PRIVACY_URL="${VENDIMO_PRIVACY_URL}"
    VENDIMO_TERMS_URL="${VENDIMO_TERMS_URL}")
# The receipt goes to the printer through the system's print dialog.
target_link_libraries(vendimo_app PUBLIC vendimo_ui vendimo_data vendimo_core_widgets vendimo_shared_widgets
                      Qt6::PrintSupport PRIVATE vendimo_warnings)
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
    vendimo_app_test(compare_versions_test tests/app/updates/compare_versions_test.cpp)
    vendimo_app_test(update_service_test tests/app/updates/update_service_test.cpp)
    vendimo_app_test(update_gate_test tests/app/updates/update_gate_test.cpp)
    vendimo_app_test(login_preferences_test tests/shared/services/login_preferences_test.cpp)
    vendimo_app_test(main_shell_test tests/features/shell/main_shell_test.cpp)
    vendimo_app_test(visible_queue_test tests/features/notifications/data/visible_queue_test.cpp)
    vendimo_app_test(session_error_page_test tests/features/auth/session_error_page_test.cpp)
    vendimo_app_test(tutorial_test tests/features/tutorial/tutorial_test.cpp)
    vendimo_app_test(resend_code_controller_test tests/features/auth/resend_code_controller_test.cpp)
    vendimo_app_test(promotion_dialog_test tests/features/promotions/promotion_dialog_test.cpp)
    vendimo_app_test(payment_terms_test tests/features/stock/payment_terms_test.cpp)
    vendimo_app_test(stock_records_test tests/features/stock/data/stock_records_test.cpp)
    vendimo_app_test(stock_form_rules_test tests/features/stock/stock_form_rules_test.cpp)
    vendimo_app_test(stock_rows_test tests/features/stock/stock_rows_test.cpp)
    vendimo_app_test(account_rows_test tests/features/financial/account_rows_test.cpp)
    vendimo_app_test(account_form_rules_test
                     tests/features/financial/account_form_rules_test.cpp)
    vendimo_app_test(closing_rows_test tests/features/financial/closing_rows_test.cpp)
    vendimo_app_test(sale_records_test tests/features/sales/data/sale_records_test.cpp)
    vendimo_app_test(sale_pricing_test tests/features/sales/sale_pricing_test.cpp)
    vendimo_app_test(pix_payload_test tests/features/sales/pix_payload_test.cpp)
    vendimo_app_test(receipt_test tests/features/sales/receipt_test.cpp)
    vendimo_app_test(sale_rows_test tests/features/sales/sale_rows_test.cpp)
    vendimo_app_test(financial_records_test
                     tests/features/financial/data/financial_records_test.cpp)
    vendimo_app_test(movement_periods_test tests/features/financial/movement_periods_test.cpp)
    vendimo_app_test(movement_rows_test tests/features/financial/movement_rows_test.cpp)
    vendimo_app_test(credit_rules_test tests/features/payment_methods/credit_rules_test.cpp)
    vendimo_app_test(customer_records_test tests/features/customers/customer_records_test.cpp)
    vendimo_app_test(employee_records_test tests/features/employees/employee_records_test.cpp)
    foreach(pictures vendimo_app_test update_gate_test main_shell_test session_error_page_test
                     tutorial_test promotion_dialog_test receipt_test)
        vendimo_client_pictures(${pictures})
    endforeach()

    # Tests against the throw-away backend; their definitions differ, so no shared header.
    function(vendimo_app_backend_test name source)
        vendimo_client_test(${name} BACKEND SOURCES "${VENDIMO_APP_ROOT}/${source}"
                            LIBS vendimo_app vendimo_test_support)
    endfunction()

    vendimo_app_backend_test(login_form_test tests/features/auth/login_form_test.cpp)
    vendimo_app_backend_test(auth_gate_test tests/features/auth/auth_gate_test.cpp)
    vendimo_app_backend_test(sign_up_test tests/features/auth/sign_up_test.cpp)
    vendimo_app_backend_test(passwords_test tests/features/auth/passwords_test.cpp)
    vendimo_client_pictures(login_form_test BACKEND)
    # The gate test switches the shared backend's maintenance mode, which sends every other
    # sign-in and sign-up to the maintenance page while it is on.
    set_tests_properties(client.auth_gate_test client.sign_up_test client.login_form_test
        pictures.login_form_test
        PROPERTIES RESOURCE_LOCK maintenance_switch)
    vendimo_app_backend_test(registers_test tests/features/sectors/registers_test.cpp)
    vendimo_app_backend_test(suppliers_test tests/features/suppliers/suppliers_test.cpp)
    vendimo_client_pictures(registers_test BACKEND)
    vendimo_client_pictures(suppliers_test BACKEND)
    vendimo_app_backend_test(notifications_sheet_test
                             tests/features/notifications/notifications_sheet_test.cpp)
    vendimo_app_backend_test(products_repository_test
                             tests/features/products/data/products_repository_test.cpp)
    vendimo_app_backend_test(promotions_page_test tests/features/promotions/promotions_page_test.cpp)
    vendimo_client_pictures(promotions_page_test BACKEND)
    vendimo_app_backend_test(settings_hub_test tests/features/settings/settings_hub_test.cpp)
    vendimo_app_backend_test(products_pages_test tests/features/products/products_pages_test.cpp)
    vendimo_client_pictures(products_pages_test BACKEND)
    vendimo_client_pictures(settings_hub_test BACKEND)
    vendimo_app_backend_test(services_test tests/features/services/services_test.cpp)
    vendimo_app_backend_test(sales_repository_test
                             tests/features/sales/data/sales_repository_test.cpp)
    vendimo_app_backend_test(stock_repository_test
                             tests/features/stock/data/stock_repository_test.cpp)
    vendimo_app_backend_test(sale_form_test tests/features/sales/sale_form_test.cpp)
    vendimo_client_pictures(sale_form_test BACKEND)
    vendimo_client_pictures(services_test BACKEND)
    vendimo_app_backend_test(stock_entry_pages_test
                             tests/features/stock/stock_entry_pages_test.cpp)
    vendimo_client_pictures(stock_entry_pages_test BACKEND)
    vendimo_app_backend_test(stock_forms_test tests/features/stock/stock_forms_test.cpp)
    vendimo_client_pictures(stock_forms_test BACKEND)
    vendimo_app_backend_test(stock_page_test tests/features/stock/stock_page_test.cpp)
    vendimo_client_pictures(stock_page_test BACKEND)
    vendimo_app_backend_test(sales_pages_test tests/features/sales/sales_pages_test.cpp)
    vendimo_client_pictures(sales_pages_test BACKEND)
    vendimo_app_backend_test(accounts_pages_test
                             tests/features/financial/accounts_pages_test.cpp)
    vendimo_client_pictures(accounts_pages_test BACKEND)
    vendimo_app_backend_test(financial_page_test tests/features/financial/financial_page_test.cpp)
    vendimo_client_pictures(financial_page_test BACKEND)
    vendimo_app_backend_test(payment_methods_page_test
                             tests/features/payment_methods/payment_methods_page_test.cpp)
    vendimo_client_pictures(payment_methods_page_test BACKEND)
    vendimo_app_backend_test(customers_test tests/features/customers/customers_test.cpp)
    vendimo_client_pictures(customers_test BACKEND)
    vendimo_app_backend_test(employees_test tests/features/employees/employees_test.cpp)
    vendimo_client_pictures(employees_test BACKEND)
endif()

# On demand, outside the test run (bench/README.md): needs the test backend running.
if(VENDIMO_BUILD_TESTS AND TARGET vendimo_test_support)
    add_executable(products_page_bench EXCLUDE_FROM_ALL
        "${PROJECT_SOURCE_DIR}/bench/products_page_bench.cpp")
    target_include_directories(products_page_bench PRIVATE "${VENDIMO_APP_ROOT}/tests")
    target_compile_definitions(products_page_bench PRIVATE
        VENDIMO_TEST_ENV_FILE="${VENDIMO_TEST_ENV_FILE}")
    target_link_libraries(products_page_bench PRIVATE vendimo_app vendimo_test_support
                          vendimo_warnings)
endif()
