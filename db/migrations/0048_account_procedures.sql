-- Accounts payable and receivable: creating and editing them, settling or cancelling them, and
-- undoing that. A settlement books its movement dated now, which no closing covers; undoing it
-- reverses that movement (a status change, nothing is deleted) and is refused when the movement
-- lies in a closed period. Locks: organization (key share), then the account, or every account
-- of its series in series order, then the payment movement.

create function app_private.account_payable_json(p_account_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select to_jsonb(a) || jsonb_build_object(
                   'suppliers', (select jsonb_build_object('name', s.name)
                                   from public.suppliers s where s.id = a.supplier_id),
                   'financial_categories', (select jsonb_build_object('name', c.name)
                                              from public.financial_categories c where c.id = a.category_id),
                   'employees', (select jsonb_build_object('name', e.name)
                                   from public.employees e where e.id = a.employee_id))
          from public.accounts_payable a
         where a.id = p_account_id);
end
$$;

create function app_private.account_receivable_json(p_account_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select to_jsonb(a) || jsonb_build_object(
                   'customers', (select jsonb_build_object('name', c.name)
                                   from public.customers c where c.id = a.customer_id),
                   'financial_categories', (select jsonb_build_object('name', c.name)
                                              from public.financial_categories c where c.id = a.category_id))
          from public.accounts_receivable a
         where a.id = p_account_id);
end
$$;

-- A payable of the caller's organization, locked together with its whole series (in series
-- order, as every writer of a series locks it) so that edits of the series and settlements of
-- its installments queue instead of deadlocking. A salary payable is not found for a member who
-- may not read it.
create function app_private.lock_account_payable(p_member app_private.member, p_account_id uuid)
returns public.accounts_payable
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_series uuid;
    v_entry uuid;
    v_row public.accounts_payable;
begin
    select a.reference_id, a.stock_entry_id into v_series, v_entry
      from public.accounts_payable a
     where a.id = p_account_id and a.organization_id = p_member.organization_id;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    -- The purchase is the parent of its payables: cancelling it locks the entry, then these rows.
    -- Appending an installment references the entry, so it is share-locked here, first, or the two
    -- would wait for each other.
    if v_entry is not null then
        perform 1 from public.stock_entries e where e.id = v_entry for key share;
    end if;
    if v_series is not null then
        perform 1
          from public.accounts_payable a
         where a.organization_id = p_member.organization_id and a.reference_id = v_series
         order by a.series_index
           for update;
    end if;
    select a.* into strict v_row from public.accounts_payable a where a.id = p_account_id for update;
    -- The series id never changes, so the rows locked above are still the whole series.
    if v_row.salary_config_id is not null and not app_private.caller_has(p_member, 'view_salary') then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

create function app_private.lock_account_receivable(p_member app_private.member, p_account_id uuid)
returns public.accounts_receivable
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.accounts_receivable;
begin
    select a.* into v_row
      from public.accounts_receivable a
     where a.id = p_account_id and a.organization_id = p_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

create function public.create_account_payable(
    p_description text,
    p_amount numeric,
    p_supplier_id uuid,
    p_category_id uuid,
    p_due_date date,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_payable');
    v_description text := app_private.money_description(p_description, p_amount);
    v_supplier public.suppliers;
    v_category uuid;
    v_account public.accounts_payable;
begin
    perform app_private.lock_organization(v_member.organization_id, false);
    v_supplier := app_private.money_supplier(v_member, p_supplier_id);
    v_category := app_private.money_category(v_member, p_category_id, 'out');
    insert into public.accounts_payable (organization_id, supplier_id, supplier_name_snapshot, category_id,
                                         description, amount, due_date, notes, created_by)
    values (v_member.organization_id, v_supplier.id, v_supplier.name, v_category, v_description,
            round(p_amount, 2), p_due_date, nullif(btrim(p_notes), ''), v_member.profile_id)
    returning * into v_account;
    perform app_private.write_audit(v_member, 'account_payable_create', 'accounts_payable', v_account.id, null,
                                    null, to_jsonb(v_account));
    return app_private.account_payable_json(v_account.id);
end
$$;

-- Editing one payable, or it and the later open installments of its series ("future"), and
-- optionally giving the series a new number of installments: more appends installments after the
-- last one, fewer cancels the last open ones. Paid installments are never touched.
create function public.update_account_payable(
    p_account_id uuid,
    p_description text,
    p_amount numeric,
    p_supplier_id uuid,
    p_category_id uuid,
    p_due_date date,
    p_notes text,
    p_series_scope text,
    p_installment_count integer default null
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_payable');
    v_description text := app_private.money_description(p_description, p_amount);
    v_amount numeric := round(p_amount, 2);
    v_notes text := nullif(btrim(p_notes), '');
    v_old public.accounts_payable;
    v_new public.accounts_payable;
    v_supplier public.suppliers;
    v_category uuid;
    v_shift integer;
    v_changed integer := 0;
    v_active integer;
    v_paid integer;
    v_last public.accounts_payable;
    v_gap integer;
    v_next smallint;
    v_appended integer := 0;
    v_canceled integer := 0;
begin
    if p_series_scope is null or p_series_scope not in ('single', 'future') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if p_installment_count is not null and p_installment_count < 1 then
        raise exception 'ERR_SERIES_COUNT';
    end if;

    perform app_private.lock_organization(v_member.organization_id, false);
    v_old := app_private.lock_account_payable(v_member, p_account_id);
    if v_old.status = 'canceled' then
        raise exception 'ERR_ACCOUNT_CANCELED';
    end if;
    if v_old.status <> 'pending' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    -- A salary is one payable per month; it never grows into a series.
    if v_old.salary_config_id is not null and p_installment_count is distinct from null
        and p_installment_count <> 1 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_supplier := app_private.money_supplier(v_member, p_supplier_id);
    v_category := app_private.money_category(v_member, p_category_id, 'out', v_old.category_id);

    update public.accounts_payable
       set description = v_description, amount = v_amount, supplier_id = v_supplier.id,
           supplier_name_snapshot = v_supplier.name, category_id = v_category, due_date = p_due_date,
           notes = v_notes
     where id = v_old.id
    returning * into v_new;

    if p_series_scope = 'future' and v_old.reference_id is not null then
        -- Later installments keep their spacing: each moves by as many days as this one did.
        v_shift := coalesce(p_due_date - v_old.due_date, 0);
        update public.accounts_payable
           set description = v_description, amount = v_amount, supplier_id = v_supplier.id,
               supplier_name_snapshot = v_supplier.name, category_id = v_category,
               due_date = due_date + v_shift, notes = v_notes
         where organization_id = v_member.organization_id and reference_id = v_old.reference_id
           and series_index > v_old.series_index and status = 'pending';
        get diagnostics v_changed = row_count;
    end if;

    if p_installment_count is not null and (v_new.reference_id is not null or p_installment_count > 1) then
        if v_new.reference_id is null then
            -- A single payable becomes the first installment of a new series.
            update public.accounts_payable set reference_id = gen_random_uuid(), series_index = 1
             where id = v_new.id
            returning * into v_new;
        end if;
        select count(*) filter (where a.status <> 'canceled'), count(*) filter (where a.status = 'paid')
          into v_active, v_paid
          from public.accounts_payable a
         where a.organization_id = v_member.organization_id and a.reference_id = v_new.reference_id;
        if p_installment_count < v_paid then
            raise exception 'ERR_SERIES_COUNT';
        end if;
        if p_installment_count < v_active then
            if exists (select 1
                         from (select a.status
                                 from public.accounts_payable a
                                where a.organization_id = v_member.organization_id
                                  and a.reference_id = v_new.reference_id and a.status <> 'canceled'
                                order by a.series_index desc
                                limit v_active - p_installment_count) cut
                        where cut.status = 'paid') then
                raise exception 'ERR_SERIES_PAID';
            end if;
            if v_new.series_index > (select a.series_index
                                       from public.accounts_payable a
                                      where a.organization_id = v_member.organization_id
                                        and a.reference_id = v_new.reference_id and a.status <> 'canceled'
                                      order by a.series_index
                                      offset p_installment_count - 1
                                      limit 1) then
                raise exception 'ERR_SERIES_COUNT';
            end if;
            update public.accounts_payable
               set status = 'canceled', canceled_at = now()
             where id in (select a.id
                            from public.accounts_payable a
                           where a.organization_id = v_member.organization_id
                             and a.reference_id = v_new.reference_id and a.status <> 'canceled'
                           order by a.series_index desc
                           limit v_active - p_installment_count);
            get diagnostics v_canceled = row_count;
        elsif p_installment_count > v_active then
            -- New installments follow the last one at the spacing of the last two (30 days when
            -- there is nothing to measure), and keep the purchase they pay for.
            select a.* into strict v_last
              from public.accounts_payable a
             where a.organization_id = v_member.organization_id and a.reference_id = v_new.reference_id
               and a.status <> 'canceled'
             order by a.series_index desc
             limit 1;
            select v_last.due_date - a.due_date into v_gap
              from public.accounts_payable a
             where a.organization_id = v_member.organization_id and a.reference_id = v_new.reference_id
               and a.status <> 'canceled' and a.series_index < v_last.series_index
             order by a.series_index desc
             limit 1;
            if v_gap is null or v_gap <= 0 then
                v_gap := 30;
            end if;
            select max(a.series_index) into v_next
              from public.accounts_payable a
             where a.organization_id = v_member.organization_id and a.reference_id = v_new.reference_id;
            insert into public.accounts_payable (organization_id, supplier_id, supplier_name_snapshot, category_id,
                                                 stock_entry_id, description, amount, due_date, notes, reference_id,
                                                 series_index, created_by)
            select v_member.organization_id, v_new.supplier_id, v_new.supplier_name_snapshot, v_new.category_id,
                   coalesce(v_new.stock_entry_id, v_last.stock_entry_id), v_new.description, v_new.amount,
                   v_last.due_date + v_gap * k, v_new.notes, v_new.reference_id, v_next + k, v_member.profile_id
              from generate_series(1, p_installment_count - v_active) k
             order by k;
            get diagnostics v_appended = row_count;
        end if;
    end if;

    perform app_private.write_audit(v_member, 'financial_correct', 'accounts_payable', v_new.id, null,
                                    to_jsonb(v_old),
                                    to_jsonb(v_new) || jsonb_build_object('series_scope', p_series_scope,
                                                                          'installment_count', p_installment_count,
                                                                          'later_installments_changed', v_changed,
                                                                          'installments_appended', v_appended,
                                                                          'installments_canceled', v_canceled));
    return app_private.account_payable_json(v_new.id);
end
$$;

-- The movement that pays or receives an account, dated now: no closing covers "now", so a
-- settlement is allowed whatever was closed.
create function app_private.book_account_payment(
    p_member app_private.member,
    p_movement_type text,
    p_origin text,
    p_account_id uuid,
    p_amount numeric,
    p_category_id uuid,
    p_supplier_id uuid,
    p_supplier_name text,
    p_customer_id uuid,
    p_customer_name text,
    p_description text,
    p_notes text
)
returns uuid
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_id uuid;
begin
    insert into public.financial_movements (organization_id, movement_type, category_id, supplier_id,
                                            supplier_name_snapshot, customer_id, customer_name_snapshot, amount,
                                            description, origin, reference_id, status, notes, movement_at,
                                            created_by)
    values (p_member.organization_id, p_movement_type, p_category_id, p_supplier_id, p_supplier_name,
            p_customer_id, p_customer_name, p_amount, left(p_description, 200), p_origin, p_account_id, 'posted',
            nullif(btrim(p_notes), ''), now(), p_member.profile_id)
    returning id into v_id;
    return v_id;
end
$$;

-- Paid or cancelled, only from pending. A note sent with the payment goes on its movement, so
-- undoing the payment finds the account exactly as it was.
create function public.set_account_payable_status(p_account_id uuid, p_status text, p_notes text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_payable');
    v_old public.accounts_payable;
    v_new public.accounts_payable;
    v_movement uuid;
begin
    if p_status is null or p_status not in ('paid', 'canceled') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    perform app_private.lock_organization(v_member.organization_id, false);
    v_old := app_private.lock_account_payable(v_member, p_account_id);
    if v_old.status <> 'pending' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    if p_status = 'paid' then
        -- A salary's movement is read by everyone who sees the book: it names no employee.
        v_movement := app_private.book_account_payment(
            v_member, 'out', 'payable_payment', v_old.id, v_old.amount, v_old.category_id, v_old.supplier_id,
            coalesce(v_old.supplier_name_snapshot,
                     (select s.name from public.suppliers s where s.id = v_old.supplier_id)),
            null, null,
            case when v_old.salary_config_id is not null then 'Pagamento de salário'
                 else 'Pagamento: ' || v_old.description end,
            p_notes);
        update public.accounts_payable
           set status = 'paid', paid_at = now(), payment_movement_id = v_movement
         where id = v_old.id
        returning * into v_new;
    else
        update public.accounts_payable set status = 'canceled', canceled_at = now()
         where id = v_old.id
        returning * into v_new;
    end if;
    perform app_private.write_audit(v_member, 'account_payable_status', 'accounts_payable', v_old.id, null,
                                    to_jsonb(v_old), to_jsonb(v_new));
end
$$;

create function public.create_account_receivable(
    p_description text,
    p_amount numeric,
    p_customer_id uuid,
    p_category_id uuid,
    p_due_date date,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_receivable');
    v_description text := app_private.money_description(p_description, p_amount);
    v_customer public.customers;
    v_category uuid;
    v_account public.accounts_receivable;
begin
    perform app_private.lock_organization(v_member.organization_id, false);
    v_customer := app_private.money_customer(v_member, p_customer_id);
    v_category := app_private.money_category(v_member, p_category_id, 'in');
    insert into public.accounts_receivable (organization_id, customer_id, customer_name_snapshot, category_id,
                                            description, amount, due_date, notes, created_by)
    values (v_member.organization_id, v_customer.id, v_customer.name, v_category, v_description,
            round(p_amount, 2), p_due_date, nullif(btrim(p_notes), ''), v_member.profile_id)
    returning * into v_account;
    perform app_private.write_audit(v_member, 'account_receivable_create', 'accounts_receivable', v_account.id,
                                    null, null, to_jsonb(v_account));
    return app_private.account_receivable_json(v_account.id);
end
$$;

create function public.update_account_receivable(
    p_account_id uuid,
    p_description text,
    p_amount numeric,
    p_customer_id uuid,
    p_category_id uuid,
    p_due_date date,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_receivable');
    v_description text := app_private.money_description(p_description, p_amount);
    v_old public.accounts_receivable;
    v_new public.accounts_receivable;
    v_customer public.customers;
    v_category uuid;
begin
    perform app_private.lock_organization(v_member.organization_id, false);
    v_old := app_private.lock_account_receivable(v_member, p_account_id);
    if v_old.status = 'canceled' then
        raise exception 'ERR_ACCOUNT_CANCELED';
    end if;
    if v_old.status <> 'pending' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    v_customer := app_private.money_customer(v_member, p_customer_id);
    v_category := app_private.money_category(v_member, p_category_id, 'in', v_old.category_id);
    update public.accounts_receivable
       set description = v_description, amount = round(p_amount, 2), customer_id = v_customer.id,
           customer_name_snapshot = v_customer.name, category_id = v_category, due_date = p_due_date,
           notes = nullif(btrim(p_notes), '')
     where id = v_old.id
    returning * into v_new;
    perform app_private.write_audit(v_member, 'financial_correct', 'accounts_receivable', v_old.id, null,
                                    to_jsonb(v_old), to_jsonb(v_new));
    return app_private.account_receivable_json(v_new.id);
end
$$;

create function public.set_account_receivable_status(p_account_id uuid, p_status text, p_notes text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_receivable');
    v_old public.accounts_receivable;
    v_new public.accounts_receivable;
    v_movement uuid;
begin
    if p_status is null or p_status not in ('received', 'canceled') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    perform app_private.lock_organization(v_member.organization_id, false);
    v_old := app_private.lock_account_receivable(v_member, p_account_id);
    if v_old.status <> 'pending' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    if p_status = 'received' then
        v_movement := app_private.book_account_payment(
            v_member, 'in', 'receivable_payment', v_old.id, v_old.amount, v_old.category_id, null, null,
            v_old.customer_id,
            coalesce(v_old.customer_name_snapshot,
                     (select c.name from public.customers c where c.id = v_old.customer_id)),
            'Recebimento: ' || v_old.description, p_notes);
        update public.accounts_receivable
           set status = 'received', received_at = now(), payment_movement_id = v_movement
         where id = v_old.id
        returning * into v_new;
    else
        update public.accounts_receivable set status = 'canceled', canceled_at = now()
         where id = v_old.id
        returning * into v_new;
    end if;
    perform app_private.write_audit(v_member, 'account_receivable_status', 'accounts_receivable', v_old.id, null,
                                    to_jsonb(v_old), to_jsonb(v_new));
end
$$;

-- A payment or receipt undone: its movement is reversed (refused inside a closed period) and the
-- account is pending again, exactly as before the settlement. A cancelled account stays
-- cancelled: the client never offers to revive one, and a payable cancelled with its stock entry
-- must not come back for goods that were returned.
create function public.undo_account_status(p_account_id uuid, p_account_type text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_any_permission(array['manage_payable', 'manage_receivable']);
    v_payable public.accounts_payable;
    v_receivable public.accounts_receivable;
    v_status text;
    v_movement_id uuid;
    v_movement public.financial_movements;
    v_old jsonb;
    v_new jsonb;
begin
    if p_account_type is null or p_account_type not in ('payable', 'receivable') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if not app_private.caller_has(v_member, 'manage_' || p_account_type) then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    perform app_private.lock_organization(v_member.organization_id, false);
    if p_account_type = 'payable' then
        v_payable := app_private.lock_account_payable(v_member, p_account_id);
        v_status := v_payable.status;
        v_movement_id := v_payable.payment_movement_id;
        v_old := to_jsonb(v_payable);
    else
        v_receivable := app_private.lock_account_receivable(v_member, p_account_id);
        v_status := v_receivable.status;
        v_movement_id := v_receivable.payment_movement_id;
        v_old := to_jsonb(v_receivable);
    end if;
    if v_status not in ('paid', 'received') then
        raise exception 'ERR_INVALID_STATUS';
    end if;

    select m.* into strict v_movement from public.financial_movements m where m.id = v_movement_id for update;
    perform app_private.assert_period_open(v_member.organization_id, v_movement.movement_at);
    update public.financial_movements set status = 'reversed', reversed_at = now() where id = v_movement.id;
    if p_account_type = 'payable' then
        update public.accounts_payable
           set status = 'pending', paid_at = null, payment_movement_id = null
         where id = v_payable.id
        returning to_jsonb(accounts_payable.*) into v_new;
    else
        update public.accounts_receivable
           set status = 'pending', received_at = null, payment_movement_id = null
         where id = v_receivable.id
        returning to_jsonb(accounts_receivable.*) into v_new;
    end if;
    perform app_private.write_audit(v_member, 'financial_reverse',
                                    case p_account_type when 'payable' then 'accounts_payable'
                                                        else 'accounts_receivable' end,
                                    p_account_id, null, v_old,
                                    v_new || jsonb_build_object('reversed_movement_id', v_movement.id));
end
$$;

revoke execute on function app_private.account_payable_json(uuid) from public, anon;
revoke execute on function app_private.account_receivable_json(uuid) from public, anon;
revoke execute on function app_private.lock_account_payable(app_private.member, uuid) from public, anon;
revoke execute on function app_private.lock_account_receivable(app_private.member, uuid) from public, anon;
revoke execute on function app_private.book_account_payment(app_private.member, text, text, uuid, numeric, uuid,
    uuid, text, uuid, text, text, text) from public, anon;
revoke execute on function public.create_account_payable(text, numeric, uuid, uuid, date, text) from public, anon;
revoke execute on function public.update_account_payable(uuid, text, numeric, uuid, uuid, date, text, text, integer)
    from public, anon;
revoke execute on function public.set_account_payable_status(uuid, text, text) from public, anon;
revoke execute on function public.create_account_receivable(text, numeric, uuid, uuid, date, text) from public, anon;
revoke execute on function public.update_account_receivable(uuid, text, numeric, uuid, uuid, date, text)
    from public, anon;
revoke execute on function public.set_account_receivable_status(uuid, text, text) from public, anon;
revoke execute on function public.undo_account_status(uuid, text) from public, anon;

grant execute on function public.create_account_payable(text, numeric, uuid, uuid, date, text) to authenticated;
grant execute on function public.update_account_payable(uuid, text, numeric, uuid, uuid, date, text, text, integer)
    to authenticated;
grant execute on function public.set_account_payable_status(uuid, text, text) to authenticated;
grant execute on function public.create_account_receivable(text, numeric, uuid, uuid, date, text) to authenticated;
grant execute on function public.update_account_receivable(uuid, text, numeric, uuid, uuid, date, text)
    to authenticated;
grant execute on function public.set_account_receivable_status(uuid, text, text) to authenticated;
grant execute on function public.undo_account_status(uuid, text) to authenticated;
