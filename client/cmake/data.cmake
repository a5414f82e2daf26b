# Data layer: the backend client (network, QCoro, keychain), repositories base, services.

find_package(Qt6Keychain REQUIRED)

add_library(vendimo_data STATIC
    src/shared/data/auth_session.cpp
    src/shared/data/auth_user.cpp
    src/shared/data/http_transport.cpp
    src/shared/data/postgrest_query.cpp
    src/shared/data/session_store.cpp
    src/shared/data/storage_bucket.cpp
    src/shared/data/supabase_auth.cpp
    src/shared/data/supabase_auth_repository.cpp
    src/shared/data/supabase_bootstrap.cpp
    src/shared/data/supabase_client.cpp
    src/shared/data/supabase_photo_storage.cpp
    src/shared/data/supabase_session_repository.cpp
    src/shared/data/supabase_storage.cpp
    src/shared/data/wire_format.cpp
    src/shared/providers/session_provider.cpp
    src/shared/repositories/app_config_repository.cpp
    src/shared/repositories/base_repository.cpp
    src/shared/services/connectivity_service.cpp
    src/shared/services/load_guard.cpp
)
target_link_libraries(vendimo_data
    PUBLIC vendimo_core Qt6::Network QCoro6::Core QCoro6::Network
    PRIVATE Qt6Keychain::Qt6Keychain vendimo_warnings)
target_precompile_headers(vendimo_data PRIVATE
    <QString> <QList> <QByteArray> <QJsonObject> <QJsonArray> <QJsonValue> <QUrl> <QCoroTask>)

vendimo_client_test(wire_format_test SOURCES tests/shared/data/wire_format_test.cpp LIBS vendimo_data)
vendimo_client_test(postgrest_query_test
    SOURCES tests/shared/data/postgrest_query_test.cpp LIBS vendimo_data)
vendimo_client_test(session_store_test
    SOURCES tests/shared/data/session_store_test.cpp LIBS vendimo_data)
vendimo_client_test(load_guard_test SOURCES tests/shared/services/load_guard_test.cpp LIBS vendimo_data)
vendimo_client_test(connectivity_service_test
    SOURCES tests/shared/services/connectivity_service_test.cpp LIBS vendimo_data)
vendimo_client_test(session_provider_test
    SOURCES tests/shared/providers/session_provider_test.cpp LIBS vendimo_data)
vendimo_client_test(base_repository_test
    SOURCES tests/shared/repositories/base_repository_test.cpp LIBS vendimo_data)
vendimo_client_test(supabase_client_offline_test
    SOURCES tests/shared/data/supabase_client_offline_test.cpp LIBS vendimo_data)

# Against the test backend (fixture "backend"): tests/support reaches its database.
if(VENDIMO_BUILD_TESTS AND TARGET vendimo_test_support)
    vendimo_client_test(supabase_auth_test BACKEND
        SOURCES tests/shared/data/supabase_auth_test.cpp LIBS vendimo_data vendimo_test_support)
    vendimo_client_test(postgrest_backend_test BACKEND
        SOURCES tests/shared/data/postgrest_backend_test.cpp LIBS vendimo_data vendimo_test_support)
    vendimo_client_test(storage_bucket_test BACKEND
        SOURCES tests/shared/data/storage_bucket_test.cpp LIBS vendimo_data vendimo_test_support)
    vendimo_client_test(app_config_repository_test BACKEND
        SOURCES tests/shared/repositories/app_config_repository_test.cpp
        LIBS vendimo_data vendimo_test_support)
    # It writes the configuration row that the access gate tests read.
    set_tests_properties(client.app_config_repository_test
        PROPERTIES RESOURCE_LOCK maintenance_switch)
    vendimo_client_test(session_provider_backend_test BACKEND
        SOURCES tests/shared/providers/session_provider_backend_test.cpp
        LIBS vendimo_data vendimo_test_support)
endif()
