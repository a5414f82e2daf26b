-- One sale of two random products of the shop, paid in cash, by its signed-in owner.
local apikey = os.getenv("BENCH_APIKEY")
local token = os.getenv("BENCH_TOKEN")
local products = {}
for id in string.gmatch(os.getenv("BENCH_PRODUCT_IDS"), "[^,]+") do
    products[#products + 1] = id
end

request = function()
    local first = products[math.random(1, #products)]
    local second = products[math.random(1, #products)]
    local body = '{"p_items":[{"product_id":"' .. first .. '","quantity":1},'
        .. '{"product_id":"' .. second .. '","quantity":1}],'
        .. '"p_customer_id":null,"p_payment_method":"cash","p_notes":null,'
        .. '"p_discount":0,"p_due_date":null}'
    return wrk.format("POST", "/rest/v1/rpc/create_sale", {
        ["apikey"] = apikey,
        ["Authorization"] = "Bearer " .. token,
        ["Content-Type"] = "application/json",
    }, body)
end
